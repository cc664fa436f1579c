// The self-update of the real packaged Launcher.exe end to end: the update
// server on the port the update packages name, a newer executable signed
// like the running one replacing it through the batch file, and the
// downloads it must refuse.
#include "loopback_server.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "process_driver.h"

namespace {

constexpr unsigned short kUpdatePort = 47181;  // in the update packages' settings

std::string Doubled(const std::string& path) {
    std::string doubled;
    for (char c : path) {
        doubled += c;
        if (c == '\\') doubled += '\\';
    }
    return doubled;
}

// A process whose image is `exe`, seen through its visible windows.
DWORD FindProcessOf(const std::wstring& exe) {
    struct Search {
        std::wstring exe;
        DWORD found;
    } search{exe, 0};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD id = 0;
            GetWindowThreadProcessId(window, &id);
            HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
            if (!process) return TRUE;
            wchar_t image[MAX_PATH] = {};
            DWORD size = MAX_PATH;
            bool same = QueryFullProcessImageNameW(process, 0, image, &size) && lstrcmpiW(image, s->exe.c_str()) == 0;
            CloseHandle(process);
            if (same && IsWindowVisible(window)) s->found = id;
            return !same;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void EndProcess(DWORD id) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
    if (!process) return;
    TerminateProcess(process, 0);
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
}

struct Installed {
    std::wstring folder;
    std::wstring exe;
};

Installed Install(const wchar_t* package, const wchar_t* scratch) {
    Installed installed;
    installed.folder = MakeScratchFolder(scratch) + L"\\My Games";
    CreateDirectoryW(installed.folder.c_str(), nullptr);
    installed.exe = installed.folder + L"\\Launcher.exe";
    EXPECT_TRUE(CopyFileW(PackagePath(package).c_str(), installed.exe.c_str(), FALSE)) << Narrow(package);
    return installed;
}

std::map<std::string, LoopbackReply> UpdateServer(const wchar_t* newExecutable) {
    return {{"/version.txt", {200, "2.0\r\n", false}},
            {"/Launcher.exe", {200, ReadWholeFile(PackagePath(newExecutable)), false}}};
}

TEST(SelfUpdate, ANewerVersionSignedAlikeReplacesTheRunningOne) {
    LoopbackServer server(UpdateServer(L"update-2.0-a.exe"), kUpdatePort);
    ASSERT_TRUE(server.Listening()) << "port " << kUpdatePort << " is taken";
    Installed old = Install(L"update-1.0-a.exe", L"self update");
    ChildProcess launcher(old.exe, old.folder);
    ASSERT_TRUE(launcher.Started());
    // The batch is written just before the program ends, and the new
    // version removes it when it starts: read it as soon as it is there.
    std::wstring batchPath = old.folder + L"\\Launcher_update.bat";
    std::string batch;
    for (int i = 0; i < 6000 && launcher.Running(); ++i) {
        if (FileExists(batchPath)) batch = ReadWholeFile(batchPath);
        Sleep(10);
    }
    if (batch.empty()) batch = ReadWholeFile(batchPath);
    ASSERT_EQ(launcher.WaitForExit(1000), 0u) << "the hand-over ends the program";

    std::string own = Doubled(Narrow(old.exe));
    std::string folder = Doubled(Narrow(old.folder));
    size_t third = batch.find("rename  ");
    ASSERT_NE(third, std::string::npos) << batch;
    EXPECT_EQ(batch.substr(0, third),
              "@ping 127.0.0.1 -n 2 -w 1000 > nul \r\n"
              "rename \"" + own + "\" \"Launcher_back_up.exe\"\r\n");
    // Line 3 names the download: the folder, the tick count, the file name.
    std::string prefix = "rename  \"" + folder + "\\\\";
    std::string suffix = "Launcher.exe\" \"Launcher.exe\"\r\n\"" + own + "\"\r\n";
    std::string rest = batch.substr(third);
    ASSERT_GT(rest.size(), prefix.size() + suffix.size()) << rest;
    EXPECT_EQ(rest.substr(0, prefix.size()), prefix) << rest;
    EXPECT_EQ(rest.substr(rest.size() - suffix.size()), suffix) << rest;
    std::string tick = rest.substr(prefix.size(), rest.size() - prefix.size() - suffix.size());
    EXPECT_FALSE(tick.empty());
    EXPECT_EQ(tick.find_first_not_of("0123456789"), std::string::npos) << tick;

    // The new version starts under the old name and cleans up after the batch.
    DWORD started = 0;
    for (int i = 0; i < 600 && !started; ++i, Sleep(50)) started = FindProcessOf(old.exe);
    ASSERT_NE(started, 0u) << "the new version did not start";
    EXPECT_EQ(ReadWholeFile(old.exe), ReadWholeFile(PackagePath(L"update-2.0-a.exe")));
    bool backupGone = false;
    for (int i = 0; i < 100 && !backupGone; ++i, Sleep(50))
        backupGone = !FileExists(old.folder + L"\\Launcher_back_up.exe");
    EXPECT_TRUE(backupGone) << "the next start removes the old executable";
    EndProcess(started);
}

struct Refusal {
    const char* name;
    const wchar_t* running;
    const wchar_t* served;
    bool workElsewhere;
};

class RefusedUpdates : public testing::TestWithParam<Refusal> {};

TEST_P(RefusedUpdates, LeaveTheProgramRunningAndNoDownloadBehind) {
    const Refusal& c = GetParam();
    LoopbackServer server(UpdateServer(c.served), kUpdatePort);
    ASSERT_TRUE(server.Listening());
    Installed installed = Install(c.running, L"refused update");
    std::wstring working = c.workElsewhere ? MakeScratchFolder(L"refused update elsewhere") : installed.folder;
    ChildProcess launcher(installed.exe, working);
    for (int i = 0; i < 400 && server.Requests() < 2; ++i) Sleep(50);
    ASSERT_EQ(server.RequestPaths(), (std::vector<std::string>{"/version.txt", "/Launcher.exe"}));
    // The signer check follows the download; the refused file then goes.
    auto onlyTheProgramLeft = [&] {
        return FilesIn(installed.folder) == std::vector<std::wstring>{L"Launcher.exe"} &&
               (!c.workElsewhere || FilesIn(working).empty());
    };
    for (int i = 0; i < 200 && !onlyTheProgramLeft(); ++i) Sleep(50);
    EXPECT_TRUE(onlyTheProgramLeft());
    Sleep(500);
    EXPECT_TRUE(launcher.Running()) << "a refused update leaves the program running";
}

INSTANTIATE_TEST_SUITE_P(
    , RefusedUpdates,
    testing::Values(Refusal{"signed by another certificate", L"update-1.0-a.exe", L"update-2.0-b.exe", false},
                    Refusal{"unsigned download", L"update-1.0-a.exe", L"update-2.0-unsigned.exe", false},
                    Refusal{"unsigned running program", L"update-1.0-unsigned.exe", L"update-2.0-a.exe", false},
                    Refusal{"working directory elsewhere", L"update-1.0-a.exe", L"update-2.0-a.exe", true}),
    [](const testing::TestParamInfo<Refusal>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(SelfUpdate, ClosingTheLauncherDuringTheDownloadLeavesNoPartialFile) {
    std::map<std::string, LoopbackReply> routes = {
        {"/version.txt", {200, "2.0", false, false}},
        {"/Launcher.exe", {200, std::string(4 << 20, 'x'), false, true}},  // half of it, then nothing
    };
    LoopbackServer server(routes, kUpdatePort);
    ASSERT_TRUE(server.Listening());
    Installed installed = Install(L"update-1.0-a.exe", L"update closed");
    ChildProcess launcher(installed.exe, installed.folder);
    for (int i = 0; i < 400 && server.Requests() < 2; ++i) Sleep(50);
    ASSERT_EQ(server.Requests(), 2);
    Sleep(500);  // the first half arrives and is written
    HWND pair = launcher.WaitForWindow([](HWND w) { return GetWindow(w, GW_OWNER) == nullptr; });
    ASSERT_TRUE(pair);
    PostMessageW(pair, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(launcher.WaitForExit(), 0u);
    EXPECT_EQ(FilesIn(installed.folder), std::vector<std::wstring>{L"Launcher.exe"});
}

}  // namespace
