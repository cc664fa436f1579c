// The self-update of the real packaged Launcher.exe end to end: the update
// server on the port the update packages name, a newer executable signed
// like the running one replacing it through the batch file, the downloads
// it must refuse, and hand-overs that fail.
#include "loopback_server.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "process_driver.h"
#include "update/update_fixture.h"
#include "update/update_rules.h"

namespace {

std::string Doubled(const std::string& path) {
    std::string doubled;
    for (char c : path) {
        doubled += c;
        if (c == '\\') doubled += '\\';
    }
    return doubled;
}

TEST(SelfUpdate, ANewerVersionSignedAlikeReplacesTheRunningOne) {
    PackagesUpdateServer server(UpdateRoutes(L"update-2.0-a.exe"));
    ASSERT_TRUE(OnThePackagesPort(server));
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

    // The batch names the download (the folder, the tick count, the file
    // name) where it takes it; the rest is the hand-over's own text.
    std::string folder = Doubled(Narrow(old.folder));
    std::string take = "\r\nrename \"" + folder + "\\\\";
    size_t nameEnd = batch.find("Launcher.exe\" \"Launcher_update.new\"\r\n");
    ASSERT_NE(nameEnd, std::string::npos) << batch;
    size_t at = batch.rfind(take, nameEnd);
    ASSERT_NE(at, std::string::npos) << batch;
    std::string tick = batch.substr(at + take.size(), nameEnd - at - take.size());
    EXPECT_FALSE(tick.empty());
    EXPECT_EQ(tick.find_first_not_of("0123456789"), std::string::npos) << tick;
    std::string expected;
    for (char c : HandOverBatch(Narrow(old.exe), Narrow(old.folder) + "\\" + tick + "Launcher.exe")) {
        if (c == '\n') expected += '\r';
        expected += c;
    }
    EXPECT_EQ(batch, expected) << "written in text mode";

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
    PackagesUpdateServer server(UpdateRoutes(c.served));
    ASSERT_TRUE(OnThePackagesPort(server));
    Installed installed = Install(c.running, L"refused update");
    std::wstring working = c.workElsewhere ? MakeScratchFolder(L"refused update elsewhere") : installed.folder;
    ChildProcess launcher(installed.exe, working);
    // Started elsewhere, the program could not put a download in its own
    // place: it fetches none. Otherwise the signer check follows the download.
    std::vector<std::string> fetched = {"/version.txt"};
    if (!c.workElsewhere) fetched.push_back("/Launcher.exe");
    for (int i = 0; i < 400 && server.Requests() < int(fetched.size()); ++i) Sleep(50);
    // A request that must not come would follow the version file within
    // milliseconds; 3 s covers a slow machine.
    if (c.workElsewhere) Sleep(3000);
    ASSERT_EQ(server.RequestPaths(), fetched);
    // The refused file goes.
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
                    Refusal{"another game s package", L"update-1.0-a.exe", L"update-2.0-other-game-a.exe", false},
                    Refusal{"built for another machine", L"update-1.0-a.exe", L"update-2.0-other-machine-a.exe", false},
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
    PackagesUpdateServer server(routes);
    ASSERT_TRUE(OnThePackagesPort(server));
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

// --- Hand-overs that fail ------------------------------------------------------------------

// The download in `folder` (the tick count, then "Launcher.exe") once it
// holds `size` bytes; empty if none does within the time. Looked at by its
// size only: opening it could stand in the way of the program's own checks.
std::wstring WholeDownloadIn(const std::wstring& folder, size_t size, DWORD timeoutMs = 60000) {
    for (DWORD waited = 0; waited < timeoutMs; waited += 50, Sleep(50)) {
        for (const std::wstring& name : FilesIn(folder)) {
            if (name == L"Launcher.exe" || name.size() <= 12 || !iswdigit(name[0])) continue;
            std::wstring path = folder + L"\\" + name;
            WIN32_FILE_ATTRIBUTE_DATA data;
            if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) && data.nFileSizeHigh == 0 &&
                data.nFileSizeLow == size)
                return path;
        }
    }
    return L"";
}

// A failed hand-over leaves no sign of its own: the program only goes on.
// Once the download is whole, the signer check and the batch take well
// under a second (a successful hand-over has ended the program by then);
// the program must still run, with the download, this long after.
constexpr DWORD kHandOverSettledMs = 5000;

// The download goes (a later start downloads afresh), the program runs on
// as it was, and closes normally when asked.
void ExpectRunsOnWithoutTheDownload(ChildProcess& launcher, const Installed& installed, const std::wstring& download) {
    for (DWORD waited = 0; waited < kHandOverSettledMs && launcher.Running(); waited += 50) Sleep(50);
    EXPECT_TRUE(launcher.Running()) << "a failed hand-over leaves the program running";
    EXPECT_FALSE(FileExists(download)) << "the download goes";
    EXPECT_EQ(ReadWholeFile(installed.exe), ReadWholeFile(PackagePath(L"update-1.0-a.exe")));
    HWND pair = launcher.WaitForWindow([](HWND w) { return GetWindow(w, GW_OWNER) == nullptr; }, 5000);
    ASSERT_TRUE(pair);
    PostMessageW(pair, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(launcher.WaitForExit(), 0u);
}

// The batch file's name is taken (here by a folder, which survives the
// start's clean-up; a batch another instance is running takes it the same
// way): no batch could be written, so nothing is fetched to hand over, and
// the program runs on as it was.
TEST(FailedHandOver, ABatchFileThatCannotBeWrittenKeepsTheProgramAndFetchesNoDownload) {
    PackagesUpdateServer server(UpdateRoutes(L"update-2.0-a.exe"));
    ASSERT_TRUE(OnThePackagesPort(server));
    Installed installed = Install(L"update-1.0-a.exe", L"hand-over unwritable");
    std::wstring batch = installed.folder + L"\\Launcher_update.bat";
    ASSERT_TRUE(CreateDirectoryW(batch.c_str(), nullptr));
    ChildProcess launcher(installed.exe, installed.folder);
    for (int i = 0; i < 600 && server.Requests() < 1; ++i) Sleep(50);
    ASSERT_EQ(server.RequestPaths(), std::vector<std::string>{"/version.txt"});
    // The executable would follow the version file at once; it must not come.
    for (DWORD waited = 0; waited < kHandOverSettledMs && server.Requests() == 1 && launcher.Running(); waited += 50)
        Sleep(50);
    EXPECT_EQ(server.RequestPaths(), std::vector<std::string>{"/version.txt"}) << "nothing to hand over is fetched";
    EXPECT_TRUE(launcher.Running()) << "the program runs on";
    EXPECT_EQ(ReadWholeFile(installed.exe), ReadWholeFile(PackagePath(L"update-1.0-a.exe")));
    EXPECT_EQ(GetFileAttributesW(batch.c_str()), DWORD(FILE_ATTRIBUTE_DIRECTORY)) << "nothing was written there";
    HWND pair = launcher.WaitForWindow([](HWND w) { return GetWindow(w, GW_OWNER) == nullptr; }, 5000);
    ASSERT_TRUE(pair);
    PostMessageW(pair, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(launcher.WaitForExit(), 0u);
}

TEST(FailedHandOver, ABatchThatCannotBeStartedGoesAndTheProgramRunsOn) {
    std::string newer = ReadWholeFile(PackagePath(L"update-2.0-a.exe"));
    PackagesUpdateServer server(UpdateRoutes(L"update-2.0-a.exe"));
    ASSERT_TRUE(OnThePackagesPort(server));
    Installed installed = Install(L"update-1.0-a.exe", L"hand-over not started");
    std::wstring download;
    {
        NoCommandInterpreter none;  // for the program, which inherits the environment
        ChildProcess launcher(installed.exe, installed.folder);
        download = WholeDownloadIn(installed.folder, newer.size());
        ASSERT_FALSE(download.empty()) << "the program downloads the newer version";
        ExpectRunsOnWithoutTheDownload(launcher, installed, download);
    }
    EXPECT_FALSE(FileExists(installed.folder + L"\\Launcher_update.bat")) << "a batch nothing runs is removed";
}

// A backup of an earlier update survived next to the executable: another
// program holds it open, so the start cannot remove it. A hand-over now
// would fail in the batch (its first rename finds the backup's name taken,
// its second the executable's), and its last line would start the old
// version, which would update again, and again. The right outcome: no
// hand-over is tried, nothing is downloaded, and the running executable
// stays whole and running.
TEST(FailedHandOver, ASurvivingBackupKeepsTheOldVersionRunningWithoutAHandOver) {
    PackagesUpdateServer server(UpdateRoutes(L"update-2.0-a.exe"));
    ASSERT_TRUE(OnThePackagesPort(server));
    Installed installed = Install(L"update-1.0-a.exe", L"hand-over backup survived");
    std::wstring backup = installed.folder + L"\\Launcher_back_up.exe";
    std::ofstream(Narrow(backup), std::ios::binary) << "the backup of an earlier update";
    HANDLE holder = CreateFileW(backup.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    ChildProcess launcher(installed.exe, installed.folder);
    for (int i = 0; i < 600 && server.Requests() < 1; ++i) Sleep(50);
    ASSERT_EQ(server.RequestPaths(), std::vector<std::string>{"/version.txt"});
    // The executable would follow the version file at once (milliseconds in
    // the successful hand-over); it must not come.
    for (DWORD waited = 0; waited < kHandOverSettledMs && server.Requests() == 1 && launcher.Running(); waited += 50)
        Sleep(50);
    EXPECT_EQ(server.RequestPaths(), std::vector<std::string>{"/version.txt"}) << "nothing to hand over is fetched";
    EXPECT_TRUE(launcher.Running());
    EXPECT_EQ(FilesIn(installed.folder), (std::vector<std::wstring>{L"Launcher.exe", L"Launcher_back_up.exe"}));
    EXPECT_EQ(ReadWholeFile(installed.exe), ReadWholeFile(PackagePath(L"update-1.0-a.exe")));
    CloseHandle(holder);
    EXPECT_EQ(ReadWholeFile(backup), "the backup of an earlier update");
    HWND pair = launcher.WaitForWindow([](HWND w) { return GetWindow(w, GW_OWNER) == nullptr; }, 5000);
    ASSERT_TRUE(pair);
    PostMessageW(pair, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(launcher.WaitForExit(), 0u);
}

}  // namespace
