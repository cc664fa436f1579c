// The real packaged Launcher.exe, started from outside: the message box of
// each broken package, and the work of a good start (leftovers, shortcut).
#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>

#include "process_driver.h"
#include "platform/com_ptr.h"
#include "platform/text.h"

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

// A package copied to its own folder as Launcher.exe, one folder for each
// package: under Wine the desktop shortcut a case made has its icon read
// from the executable by a helper process that may outlive the case, and a
// file still open while its folder is emptied goes only once closed, by
// then under the next case's copy.
std::wstring Install(const wchar_t* package, const wchar_t* folderName) {
    std::wstring folder = MakeScratchFolder((std::wstring(folderName) + L" " + package).c_str());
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
    // The archive cut at each field of its end record, in its directory, in its first header.
    {L"broken-cut-end-signature.exe", L"OpenZip失败"},
    {L"broken-cut-end-disk.exe", L"OpenZip失败"},
    {L"broken-cut-end-directory-disk.exe", L"OpenZip失败"},
    {L"broken-cut-end-disk-entries.exe", L"OpenZip失败"},
    {L"broken-cut-end-entries.exe", L"OpenZip失败"},
    {L"broken-cut-end-directory-size.exe", L"OpenZip失败"},
    {L"broken-cut-end-directory-offset.exe", L"OpenZip失败"},
    {L"broken-cut-end-comment-length.exe", L"OpenZip失败"},
    {L"broken-cut-central-directory.exe", L"OpenZip失败"},
    {L"broken-cut-local-header.exe", L"OpenZip失败"},
    // Members that declare 2^62 bytes (a buffer of that size once ended the program).
    {L"broken-huge-settings.exe", L"读取ini文件失败"},
    {L"broken-huge-background.exe", L"读取图片失败"},
    // 256 MiB of zeros, deflated, as the background; and text as the
    // background (either would make a launcher of no size).
    {L"broken-bomb-background.exe", L"读取图片失败"},
    {L"broken-text-as-background.exe", L"读取图片失败"},
    // A PNG background cut short after its header: its window is made
    // before the decode fails, and ends without showing.
    {L"broken-cut-background.exe", L"读取图片失败"},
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
    EXPECT_EQ(launcher.VisibleWindows(), std::vector<HWND>{box->window}) << "only the message shows";
    ChildProcess::PressOk(*box);
    EXPECT_EQ(launcher.WaitForExit(), 0u);
    EXPECT_EQ(CountDesktopShortcuts(), 0) << "the start ends before the shortcut";
}

INSTANTIATE_TEST_SUITE_P(, BrokenPackages, testing::ValuesIn(kBroken));

bool IsLauncherPair(HWND window) { return GetWindow(window, GW_OWNER) == nullptr && !GetDlgItem(window, 0xFFFF); }

// How long the good package takes to show its launcher here: a package that
// shows nothing for several times as long shows nothing at all.
DWORD GoodPackageTimeToLauncher() {
    static DWORD measured = [] {
        ClearDesktopShortcuts();
        std::wstring exe = Install(L"good.exe", L"time-to-launcher");
        DWORD start = GetTickCount();
        ChildProcess launcher(exe, FolderOf(exe));
        HWND pair = launcher.WaitForWindow(IsLauncherPair);
        DWORD elapsed = GetTickCount() - start;
        EXPECT_TRUE(pair) << "the good package did not open its launcher";
        if (pair) PostMessageW(pair, WM_SYSCOMMAND, SC_CLOSE, 0);
        launcher.WaitForExit();
        return elapsed;
    }();
    return measured;
}

// Packages whose settings name no link: the start ends without a window
// and without a message, where the good package's launcher opens.
TEST(Startup, NoLinksEndsWithoutAWindowWhereTheGoodPackageOpensOne) {
    DWORD watch = std::max<DWORD>(5000, 4 * GoodPackageTimeToLauncher());
    for (const wchar_t* package : {L"no-links.exe", L"broken-settings-utf16.exe"}) {
        ClearDesktopShortcuts();
        std::wstring exe = Install(package, L"no-links");
        ChildProcess launcher(exe, FolderOf(exe));
        ASSERT_TRUE(launcher.Started());
        // Watched for several times the good package's time to its launcher.
        EXPECT_FALSE(launcher.WaitForWindow([](HWND) { return true; }, watch)) << "a window appeared";
        EXPECT_EQ(launcher.WaitForExit(), 0u);
        EXPECT_FALSE(launcher.ShowedAWindow());
        EXPECT_EQ(CountDesktopShortcuts(), 0) << "the start ends before the shortcut";
    }
}

// Packages odd enough to look broken that still start normally.
class OddPackages : public testing::TestWithParam<const wchar_t*> {};

TEST_P(OddPackages, StartTheLauncher) {
    ClearDesktopShortcuts();
    std::wstring exe = Install(GetParam(), L"odd");
    ChildProcess launcher(exe, FolderOf(exe));
    ASSERT_TRUE(launcher.Started()) << "error " << launcher.StartError();
    HWND pair = launcher.WaitForWindow(IsLauncherPair);
    ASSERT_TRUE(pair) << "no launcher";
    EXPECT_TRUE(launcher.Running());
    PostMessageW(pair, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(launcher.WaitForExit(), 0u);
}

// A title a file name cannot hold ("a<b>|c?") names the shortcut with
// those characters made "_".
TEST(Startup, AnEmptyTitleNamesTheShortcutDotLnkAndAnUnfitOneASafeName) {
    struct Case {
        const wchar_t* package;
        const wchar_t* shortcut;
    } cases[] = {{L"broken-title-empty.exe", L".lnk"}, {L"broken-title-unfit.exe", L"a_b__c_.lnk"}};
    for (const Case& c : cases) {
        ClearDesktopShortcuts();
        std::wstring exe = Install(c.package, L"titles");
        ChildProcess launcher(exe, FolderOf(exe));
        HWND pair = launcher.WaitForWindow(IsLauncherPair);
        ASSERT_TRUE(pair) << "the start goes on";
        PostMessageW(pair, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_EQ(launcher.WaitForExit(), 0u);
        EXPECT_EQ(CountDesktopShortcuts(), 1) << c.shortcut;
        EXPECT_EQ(ShortcutTarget(DesktopFolder() + L"\\" + c.shortcut), exe) << c.shortcut;
    }
}

// A file as a hand-over of some time ago left it: a batch written a moment
// ago without its end mark may still be running, and a start leaves it be.
void TouchLongAgo(const std::wstring& path) {
    TouchFile(path);
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER time{{now.dwLowDateTime, now.dwHighDateTime}};
    time.QuadPart -= 10ull * 60 * 10000000;  // ten minutes
    FILETIME then{time.LowPart, time.HighPart};
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &then));
    CloseHandle(file);
}

// Leftovers of an update go before the package is even read: a package
// that stops at its first check has already removed them.
TEST(Startup, RemovesUpdateLeftoversBeforeReadingThePackage) {
    std::wstring exe = Install(L"junk.exe", L"leftovers first");
    std::wstring folder = FolderOf(exe);
    TouchFile(folder + L"\\Launcher_back_up.exe");
    TouchLongAgo(folder + L"\\Launcher_update.bat");
    ChildProcess launcher(exe, folder);
    auto box = launcher.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, L"OpenZip失败");
    EXPECT_FALSE(FileExists(folder + L"\\Launcher_back_up.exe"));
    EXPECT_FALSE(FileExists(folder + L"\\Launcher_update.bat"));
    ChildProcess::PressOk(*box);
    EXPECT_EQ(launcher.WaitForExit(), 0u);
}

INSTANTIATE_TEST_SUITE_P(, OddPackages,
                         testing::Values(L"broken-long-name.exe",       // a member name of 64 KiB
                                         L"broken-many-members.exe",    // 5000 more members
                                         L"broken-settings-utf8.exe",   // the title reads as other characters
                                         L"broken-text-as-button.exe",  // that button is not made
                                         L"bmp-background.exe"));       // decoded before the launcher is made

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
        TouchLongAgo(folder + L"\\Launcher_update.bat");
    }
    TouchFile(working + L"\\Launcher_other.bat");
    Run(working);
    EXPECT_FALSE(FileExists(working + L"\\Launcher_back_up.exe"));
    EXPECT_FALSE(FileExists(working + L"\\Launcher_update.bat"));
    EXPECT_TRUE(FileExists(working + L"\\Launcher_other.bat"));
    EXPECT_TRUE(FileExists(own + L"\\Launcher_back_up.exe"));
    EXPECT_TRUE(FileExists(own + L"\\Launcher_update.bat"));
}

// Started from its own folder named in another form (its short name,
// other letter case, a trailing backslash), the program still knows its
// own downloads there and removes them.
TEST_F(GoodPackage, RemovesItsOwnDownloadsWhateverFormItsFolderIsNamedIn) {
    const std::wstring own = FolderOf(exe_);
    wchar_t shortForm[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameW(own.c_str(), shortForm, MAX_PATH), 0u);
    ASSERT_NE(std::wstring(shortForm), own) << "the folder has a short name of its own";
    std::wstring upper = own;
    CharUpperW(upper.data());
    for (const std::wstring& form : {std::wstring(shortForm), upper, own + L"\\"}) {
        const std::wstring download = own + L"\\4711Launcher.exe";
        TouchFile(download);
        Run(form);
        EXPECT_FALSE(FileExists(download)) << "started in " << Utf8FromWide(form);
    }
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
