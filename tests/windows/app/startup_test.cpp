// The real packaged Launcher.exe, started from outside: the message box of
// each broken package, and the work of a good start (leftovers, shortcut).
#include <gtest/gtest.h>

#include <shlobj.h>

#include "process_driver.h"
#include "platform/com_ptr.h"

namespace {

const wchar_t kShortcutName[] = L"星辰传说.lnk";  // the sample's title

std::wstring DesktopFolder() {
    wchar_t path[MAX_PATH] = {};
    SHGetSpecialFolderPathW(nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE);
    return path;
}

void ClearDesktopShortcuts() {
    std::wstring desktop = DesktopFolder();
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((desktop + L"\\*.lnk").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do DeleteFileW((desktop + L"\\" + entry.cFileName).c_str());
    while (FindNextFileW(search, &entry));
    FindClose(search);
}

int CountDesktopShortcuts() {
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((DesktopFolder() + L"\\*.lnk").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int count = 0;
    do ++count;
    while (FindNextFileW(search, &entry));
    FindClose(search);
    return count;
}

std::wstring ShortcutTarget(const std::wstring& link) {
    ComPtr<IShellLinkW> shellLink;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, shellLink.PutVoid())))
        return L"";
    ComPtr<IPersistFile> file = shellLink.As<IPersistFile>(IID_IPersistFile);
    wchar_t target[MAX_PATH] = {};
    if (!file || FAILED(file->Load(link.c_str(), STGM_READ)) ||
        FAILED(shellLink->GetPath(target, MAX_PATH, nullptr, 0)))
        return L"";
    return target;
}

// A package copied to its own folder as Launcher.exe.
std::wstring Install(const wchar_t* package, const wchar_t* folderName) {
    std::wstring folder = MakeScratchFolder(folderName);
    std::wstring exe = folder + L"\\Launcher.exe";
    EXPECT_TRUE(CopyFileW(PackagePath(package).c_str(), exe.c_str(), FALSE)) << "no package " << package;
    return exe;
}

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.rfind(L'\\')); }

// --- Broken packages ----------------------------------------------------

struct BrokenPackage {
    const wchar_t* package;
    const wchar_t* text;
};

const BrokenPackage kBroken[] = {
    {L"plain.exe", L"没有附加配置文件,请打包配置文件"},
    {L"junk.exe", L"OpenZip失败"},
    {L"no-ini.exe", L"读取ini文件失败"},
    {L"no-background.exe", L"读取图片失败"},
};

class BrokenPackages : public testing::TestWithParam<BrokenPackage> {};

TEST_P(BrokenPackages, StopTheStartWithTheirMessage) {
    ClearDesktopShortcuts();
    std::wstring exe = Install(GetParam().package, L"broken");
    ChildProcess launcher(exe, FolderOf(exe));
    ASSERT_TRUE(launcher.Started());
    auto box = launcher.WaitForMessageBox();
    ASSERT_TRUE(box) << "no message box";
    EXPECT_EQ(box->caption, L"启动失败");
    EXPECT_EQ(box->text, GetParam().text);
    ChildProcess::PressOk(*box);
    EXPECT_EQ(launcher.WaitForExit(), 0u);
    EXPECT_EQ(CountDesktopShortcuts(), 0) << "the start ends before the shortcut";
}

INSTANTIATE_TEST_SUITE_P(, BrokenPackages, testing::ValuesIn(kBroken));

TEST(Startup, NoLinksEndsWithoutAnyWindow) {
    ClearDesktopShortcuts();
    std::wstring exe = Install(L"no-links.exe", L"no-links");
    ChildProcess launcher(exe, FolderOf(exe));
    EXPECT_EQ(launcher.WaitForExit(), 0u);
    EXPECT_FALSE(launcher.ShowedAWindow()) << "the good package opens its launcher here";
    EXPECT_EQ(CountDesktopShortcuts(), 0);
}

// --- A good package -----------------------------------------------------

class GoodPackage : public testing::Test {
protected:
    void SetUp() override {
        ClearDesktopShortcuts();
        exe_ = Install(L"good.exe", L"good");
    }
    // Runs the package until its launcher shows, then closes the launcher.
    void Run(const std::wstring& directory) {
        ChildProcess launcher(exe_, directory);
        ASSERT_TRUE(launcher.Started());
        HWND pair = launcher.WaitForWindow([](HWND w) { return GetWindow(w, GW_OWNER) == nullptr; });
        ASSERT_TRUE(pair) << "the launcher did not open";
        EXPECT_FALSE(GetDlgItem(pair, 0xFFFF)) << "a message box instead of the launcher";
        PostMessageW(pair, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_EQ(launcher.WaitForExit(), 0u);
    }
    std::wstring exe_;
};

TEST_F(GoodPackage, RemovesUpdateLeftoversFromTheWorkingDirectoryOnly) {
    std::wstring working = MakeScratchFolder(L"working");
    std::wstring own = FolderOf(exe_);
    for (const std::wstring& folder : {working, own}) {
        TouchFile(folder + L"\\Launcher_back_up.exe");
        TouchFile(folder + L"\\Launcher_update.bat");
    }
    TouchFile(working + L"\\Launcher_other.bat");
    Run(working);
    EXPECT_FALSE(FileExists(working + L"\\Launcher_back_up.exe"));
    EXPECT_FALSE(FileExists(working + L"\\Launcher_update.bat"));
    EXPECT_TRUE(FileExists(working + L"\\Launcher_other.bat"));
    EXPECT_TRUE(FileExists(own + L"\\Launcher_back_up.exe"));
    EXPECT_TRUE(FileExists(own + L"\\Launcher_update.bat"));
}

TEST_F(GoodPackage, MakesTheDesktopShortcutOnce) {
    Run(FolderOf(exe_));
    std::wstring link = DesktopFolder() + L"\\" + kShortcutName;
    ASSERT_TRUE(FileExists(link));
    EXPECT_EQ(ShortcutTarget(link), exe_);

    // Any shortcut to this executable counts, whatever its name.
    std::wstring renamed = DesktopFolder() + L"\\renamed.lnk";
    ASSERT_TRUE(MoveFileW(link.c_str(), renamed.c_str()));
    Run(FolderOf(exe_));
    EXPECT_FALSE(FileExists(link));
    EXPECT_EQ(CountDesktopShortcuts(), 1);
}

TEST_F(GoodPackage, AShortcutToAnotherCopyDoesNotCount) {
    std::wstring other = Install(L"good.exe", L"other-copy");
    std::swap(other, exe_);
    Run(FolderOf(exe_));
    std::swap(other, exe_);
    std::wstring link = DesktopFolder() + L"\\" + kShortcutName;
    ASSERT_EQ(ShortcutTarget(link), other);

    Run(FolderOf(exe_));  // overwrites the file of the same name
    EXPECT_EQ(ShortcutTarget(link), exe_);
}

TEST_F(GoodPackage, MakesNoShortcutWhenRunFromTheDesktopFolder) {
    Run(DesktopFolder());
    EXPECT_EQ(CountDesktopShortcuts(), 0);
}

}  // namespace
