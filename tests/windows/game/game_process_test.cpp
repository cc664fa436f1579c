// The real packaged program with firstUrl set (game.exe), driven from
// outside: it opens the game window at once; the close confirmations ask
// with the configured title (close button) or the program's name (Alt+F4);
// Cancel keeps it, OK starts a new instance by its quoted path and ends.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <vector>

#include "process_driver.h"

namespace {

constexpr int kPageHostId = 170;
constexpr int kCloseButtonId = 185;
const wchar_t kTitle[] = L"星辰传说";
const wchar_t kCloseMessage[] = L"确定要退出游戏吗?";

// The processes `parent` started, by id.
std::vector<DWORD> ChildrenOf(DWORD parent) {
    std::vector<DWORD> children;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == parent) children.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return children;
}

std::wstring ImageOf(HANDLE process) {
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    QueryFullProcessImageNameW(process, 0, path, &size);
    return path;
}

class GameProcess : public testing::Test {
protected:
    void SetUp() override {
        std::wstring scratch = MakeScratchFolder(L"game-process");
        folder_ = scratch + L"\\game folder";
        CreateDirectoryW(folder_.c_str(), nullptr);
        exe_ = folder_ + L"\\Launcher.exe";
        ASSERT_TRUE(CopyFileW(PackagePath(L"game.exe").c_str(), exe_.c_str(), FALSE));
        // What an unquoted command line would start instead: "...\\game" + ".exe".
        decoyRecord_ = scratch + L"\\game.exe.txt";
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring probe = self;
        probe = probe.substr(0, probe.rfind(L'\\')) + L"\\command_line_probe.exe";
        ASSERT_TRUE(CopyFileW(probe.c_str(), (scratch + L"\\game.exe").c_str(), FALSE));
    }

    // The game window once set up: its page host and its title buttons
    // (made after the first paint, the host first).
    HWND WaitForGameWindow(ChildProcess& game) {
        return game.WaitForWindow(
            [](HWND w) { return GetDlgItem(w, kPageHostId) != nullptr && GetDlgItem(w, kCloseButtonId) != nullptr; });
    }

    // The new instance the ended one started: its image must be the same
    // program. It is ended here, by its id.
    void ExpectOneRestartedInstance(DWORD parent) {
        std::vector<DWORD> children;
        for (int i = 0; i < 100 && children.empty(); ++i) {
            children = ChildrenOf(parent);
            if (children.empty()) Sleep(100);
        }
        ASSERT_EQ(children.size(), 1u) << "one new instance";
        HANDLE restarted = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE,
                                       children[0]);
        ASSERT_NE(restarted, nullptr);
        EXPECT_EQ(lstrcmpiW(ImageOf(restarted).c_str(), exe_.c_str()), 0) << ImageOf(restarted);
        TerminateProcess(restarted, 0);
        WaitForSingleObject(restarted, 10000);
        CloseHandle(restarted);
        EXPECT_FALSE(FileExists(decoyRecord_)) << "the blank in the path started another program";
    }

    std::wstring folder_;
    std::wstring exe_;
    std::wstring decoyRecord_;
};

TEST_F(GameProcess, TheCloseButtonAsksWithTheTitle) {
    ChildProcess game(exe_, folder_);
    ASSERT_TRUE(game.Started());
    HWND window = WaitForGameWindow(game);
    ASSERT_NE(window, nullptr) << "firstUrl opens the game window";
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.right - r.left, area.right - area.left) << "maximised over the work area";

    HWND close = GetDlgItem(window, kCloseButtonId);
    ASSERT_NE(close, nullptr);
    PostMessageW(close, BM_CLICK, 0, 0);
    auto box = game.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->caption, kTitle);
    EXPECT_EQ(box->text, kCloseMessage);
    ChildProcess::PressCancel(*box);
    EXPECT_FALSE(game.WaitForExit(1500)) << "Cancel keeps the window";
    EXPECT_TRUE(ChildrenOf(game.Id()).empty()) << "and starts nothing";

    PostMessageW(close, BM_CLICK, 0, 0);
    box = game.WaitForMessageBox();
    ASSERT_TRUE(box);
    ChildProcess::PressOk(*box);
    EXPECT_EQ(game.WaitForExit(), 0u);
    ExpectOneRestartedInstance(game.Id());
}

TEST_F(GameProcess, AltF4AsksWithTheProgramsName) {
    ChildProcess game(exe_, folder_);
    HWND window = WaitForGameWindow(game);
    ASSERT_NE(window, nullptr);
    // Alt+F4 as the keyboard delivers it: a system key with Alt held.
    PostMessageW(window, WM_SYSKEYDOWN, VK_F4, 0x20000001);
    auto box = game.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->caption, L"Launcher") << "the executable's name without folder and extension";
    EXPECT_EQ(box->text, kCloseMessage);
    ChildProcess::PressOk(*box);
    EXPECT_EQ(game.WaitForExit(), 0u);
    ExpectOneRestartedInstance(game.Id());
}

}  // namespace
