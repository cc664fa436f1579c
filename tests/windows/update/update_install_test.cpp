// The self-update of the real packaged Launcher.exe where players install
// it: folders the command interpreter reads in its own way, executables
// that are not newer than the running one, a read-only program and a
// backup that cannot go, and an update that finishes once the game runs.
#include "loopback_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/text.h"
#include "process_driver.h"
#include "update/update_fixture.h"

namespace {

std::string Utf8Of(const std::wstring& text) { return Utf8FromWide(text); }

std::vector<std::wstring> SortedFilesIn(const std::wstring& folder) {
    std::vector<std::wstring> files = FilesIn(folder);
    std::sort(files.begin(), files.end());
    return files;
}

// The folder holds `name` alone; otherwise the listing, for the message.
testing::AssertionResult HoldsOnly(const std::wstring& folder, const std::wstring& name) {
    std::vector<std::wstring> files = SortedFilesIn(folder);
    if (files == std::vector<std::wstring>{name}) return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << "the folder holds:";
    for (const std::wstring& file : files) failure << " \"" << Utf8Of(file) << "\"";
    return failure;
}

// Waits until `done` holds, up to `timeoutMs`.
template <typename Condition>
bool Eventually(Condition done, DWORD timeoutMs = 30000) {
    for (DWORD waited = 0; !done(); waited += 50) {
        if (waited >= timeoutMs) return false;
        Sleep(50);
    }
    return true;
}

// --- Install folders ------------------------------------------------------------

struct InstallFolder {
    const char* name;
    const wchar_t* folder;
    const wchar_t* exeName;
};

class InstallFolders : public testing::TestWithParam<InstallFolder> {};

TEST_P(InstallFolders, TheNewVersionRunsInTheOldOnesPlaceAndNothingIsLeft) {
    const InstallFolder& c = GetParam();
    PackagesUpdateServer server(UpdateRoutes(L"update-2.0-a.exe"));
    ASSERT_TRUE(OnThePackagesPort(server));
    Installed old = Install(L"update-1.0-a.exe", L"install folders", c.folder, c.exeName);
    ChildProcess launcher(old.exe, old.folder);
    ASSERT_TRUE(launcher.Started());
    ASSERT_EQ(launcher.WaitForExit(60000), std::optional<DWORD>(0)) << "the hand-over ends the program";

    DWORD started = 0;
    ASSERT_TRUE(Eventually([&] { return (started = FindProcessOf(old.exe)) != 0; }))
        << "the new version did not start from the old one's place";
    EXPECT_TRUE(ReadWholeFile(old.exe) == ReadWholeFile(PackagePath(L"update-2.0-a.exe"))) << "2.0 is in place";
    Eventually([&] { return HoldsOnly(old.folder, c.exeName); });
    EXPECT_TRUE(HoldsOnly(old.folder, c.exeName)) << "the new start removes the backup and the batch file";
    EndProcess(started);
}

INSTANTIATE_TEST_SUITE_P(
    , InstallFolders,
    testing::Values(InstallFolder{"blanks", L"My Games", L"Launcher.exe"},
                    InstallFolder{"percent", L"\u6E38\u620F 100%", L"Launcher.exe"},  // 游戏 100%
                    InstallFolder{"two_percents", L"50% off 100%", L"Launcher.exe"},
                    InstallFolder{"caret_ampersand_bang", L"a^b & c!", L"Launcher.exe"},
                    InstallFolder{"parentheses", L"Games (x86)", L"Launcher.exe"},
                    InstallFolder{"backslash_byte_folder", L"\u8AA0\u904B", L"Launcher.exe"},  // 誠運
                    InstallFolder{"backslash_byte_name", L"Games", L"\u904B\u8AA0.exe"}),      // 運誠.exe
    [](const testing::TestParamInfo<InstallFolder>& info) { return std::string(info.param.name); });

// A folder the interpreter's code page cannot spell: nothing is downloaded,
// the program runs on.
TEST(InstallFolder, ThatTheBatchCannotSpellIsNotUpdated) {
    PackagesUpdateServer server(UpdateRoutes(L"update-2.0-a.exe"));
    ASSERT_TRUE(OnThePackagesPort(server));
    Installed installed = Install(L"update-1.0-a.exe", L"unspellable folder", L"Games \u0E01");  // Thai
    ChildProcess launcher(installed.exe, installed.folder);
    ASSERT_TRUE(Eventually([&] { return server.Requests() >= 1; }));
    ASSERT_TRUE(launcher.WaitForWindow([](HWND w) { return GetWindow(w, GW_OWNER) == nullptr; }));
    // What is checked is a request that never comes: the download would
    // follow the version file within milliseconds; 3 s covers a slow machine.
    Sleep(3000);
    EXPECT_EQ(server.RequestPaths(), std::vector<std::string>{"/version.txt"});
    EXPECT_TRUE(launcher.Running());
    EXPECT_EQ(SortedFilesIn(installed.folder), std::vector<std::wstring>{L"Launcher.exe"});
}

// --- Executables that are not newer ---------------------------------------------

struct NotNewer {
    const char* name;
    const wchar_t* served;
};

class NotNewerUpdates : public testing::TestWithParam<NotNewer> {};

// The version file says 2.0; what it announces says otherwise. Started
// twice, the program downloads once per start and never hands over.
TEST_P(NotNewerUpdates, AreRefusedOncePerStartWithoutAHandOver) {
    PackagesUpdateServer server(UpdateRoutes(GetParam().served));
    ASSERT_TRUE(OnThePackagesPort(server));
    Installed installed = Install(L"update-1.0-a.exe", L"not newer");
    const std::string original = ReadWholeFile(installed.exe);
    for (int start = 1; start <= 2; ++start) {
        ChildProcess launcher(installed.exe, installed.folder);
        ASSERT_TRUE(Eventually([&] { return server.Requests() >= 2 * start; })) << "start " << start;
        EXPECT_TRUE(Eventually([&] { return SortedFilesIn(installed.folder) == std::vector<std::wstring>{L"Launcher.exe"}; }))
            << "the refused download goes (start " << start << ")";
        EXPECT_TRUE(launcher.Running()) << "no hand-over ended it (start " << start << ")";
        EndProcess(launcher.Id());
    }
    EXPECT_EQ(server.RequestPaths(),
              (std::vector<std::string>{"/version.txt", "/Launcher.exe", "/version.txt", "/Launcher.exe"}));
    EXPECT_TRUE(ReadWholeFile(installed.exe) == original) << "the program was not replaced";
}

INSTANTIATE_TEST_SUITE_P(, NotNewerUpdates,
                         testing::Values(NotNewer{"stale_version_in_the_package", L"update-1.0-a.exe"},
                                         NotNewer{"older_version", L"update-0.9-a.exe"},
                                         NotNewer{"no_package", L"plain-a.exe"}),
                         [](const testing::TestParamInfo<NotNewer>& info) { return std::string(info.param.name); });

// --- The backup -------------------------------------------------------------------

// The batch renames a read-only program to the backup name, attribute and
// all; the new version's start must still remove it.
TEST(Backup, OfAReadOnlyProgramIsRemovedByTheNewStart) {
    PackagesUpdateServer server(UpdateRoutes(L"update-2.0-a.exe"));
    ASSERT_TRUE(OnThePackagesPort(server));
    Installed old = Install(L"update-1.0-a.exe", L"read-only program");
    ASSERT_TRUE(SetFileAttributesW(old.exe.c_str(), FILE_ATTRIBUTE_READONLY));
    ChildProcess launcher(old.exe, old.folder);
    ASSERT_EQ(launcher.WaitForExit(60000), std::optional<DWORD>(0)) << "the hand-over ends the program";
    DWORD started = 0;
    ASSERT_TRUE(Eventually([&] { return (started = FindProcessOf(old.exe)) != 0; }));
    Eventually([&] { return HoldsOnly(old.folder, L"Launcher.exe"); });
    EXPECT_TRUE(HoldsOnly(old.folder, L"Launcher.exe")) << "the read-only backup is gone";
    EndProcess(started);
}

// A backup the start cannot remove (another program holds it) would make
// the batch's renames fail and start the old version again: nothing is
// downloaded while it is there.
TEST(Backup, ThatCannotBeRemovedStopsTheDownload) {
    PackagesUpdateServer server(UpdateRoutes(L"update-2.0-a.exe"));
    ASSERT_TRUE(OnThePackagesPort(server));
    Installed installed = Install(L"update-1.0-a.exe", L"backup held");
    std::wstring backup = installed.folder + L"\\Launcher_back_up.exe";
    HANDLE holder = CreateFileW(backup.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    ChildProcess launcher(installed.exe, installed.folder);
    ASSERT_TRUE(launcher.WaitForWindow([](HWND w) { return GetWindow(w, GW_OWNER) == nullptr; }));
    ASSERT_TRUE(Eventually([&] { return server.Requests() >= 1; }));
    Sleep(3000);  // a download would follow the version file within milliseconds
    EXPECT_EQ(server.RequestPaths(), std::vector<std::string>{"/version.txt"});
    EXPECT_TRUE(launcher.Running());
    CloseHandle(holder);
    EndProcess(launcher.Id());
    EXPECT_EQ(SortedFilesIn(installed.folder), (std::vector<std::wstring>{L"Launcher.exe", L"Launcher_back_up.exe"}));
}

// --- Clean-up of downloads ------------------------------------------------------------

// Started from another folder (a command prompt elsewhere, a shortcut that
// names another working folder), the program has downloaded nothing there:
// a file of the player's that looks like one of its downloads stays. Beside
// the program, the same name is a download of its own and goes.
TEST(CleanUp, TouchesNoLookalikeDownloadOutsideTheProgramsFolder) {
    PackagesUpdateServer server({{"/version.txt", {200, "1.0\r\n", false}}});
    ASSERT_TRUE(OnThePackagesPort(server));
    Installed installed = Install(L"update-1.0-a.exe", L"clean-up elsewhere");
    const std::wstring elsewhere = MakeScratchFolder(L"clean-up working folder");
    const std::wstring lookalike = elsewhere + L"\\2709152Launcher.exe";
    const std::wstring own = installed.folder + L"\\2709152Launcher.exe";
    for (const std::wstring& path : {lookalike, own})
        ASSERT_TRUE(CopyFileW(PackagePath(L"update-2.0-a.exe").c_str(), path.c_str(), FALSE));
    {
        ChildProcess launcher(installed.exe, elsewhere);
        ASSERT_TRUE(launcher.WaitForWindow([](HWND w) { return GetWindow(w, GW_OWNER) == nullptr; }));
        EXPECT_TRUE(FileExists(lookalike)) << "the player's file stays";
        EXPECT_TRUE(FileExists(own)) << "nothing is removed beside a program started elsewhere";
        EndProcess(launcher.Id());
    }
    ChildProcess launcher(installed.exe, installed.folder);
    ASSERT_TRUE(launcher.WaitForWindow([](HWND w) { return GetWindow(w, GW_OWNER) == nullptr; }));
    // Once its version check has read and deleted its own version file.
    EXPECT_TRUE(Eventually([&] { return HoldsOnly(installed.folder, L"Launcher.exe"); }))
        << "its own download goes: " << HoldsOnly(installed.folder, L"Launcher.exe").message();
    EndProcess(launcher.Id());
}

// --- An update that finishes during the game ----------------------------------------

// The next start, as the shortcut makes it, with a staged update beside the
// program: it hands over before any window shows, the new version runs in
// the old one's place, and nothing is left beside it.
void ExpectTheStagedUpdateAppliedAtTheNextStart(const Installed& installed, LoopbackServer& server) {
    int requests = server.Requests();
    ChildProcess next(installed.exe, installed.folder);
    ASSERT_EQ(next.WaitForExit(30000), std::optional<DWORD>(0)) << "the hand-over ends the start";
    EXPECT_FALSE(next.ShowedAWindow()) << "handed over before any window";
    DWORD started = 0;
    ASSERT_TRUE(Eventually([&] { return (started = FindProcessOf(installed.exe)) != 0; }));
    EXPECT_TRUE(ReadWholeFile(installed.exe) == ReadWholeFile(PackagePath(L"update-2.0-a.exe"))) << "2.0 is in place";
    EXPECT_TRUE(Eventually([&] { return HoldsOnly(installed.folder, L"Launcher.exe"); }))
        << HoldsOnly(installed.folder, L"Launcher.exe").message();
    Sleep(1000);
    EXPECT_EQ(server.Requests(), requests) << "nothing fetched again: the staged update was used";
    EndProcess(started);
}

TEST(UpdateDuringTheGame, IsStagedAndHandedOverAtTheNextStart) {
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    auto routes = UpdateRoutes(L"update-2.0-a.exe");
    routes["/Launcher.exe"].holdUntil = release;
    PackagesUpdateServer server(routes);
    ASSERT_TRUE(OnThePackagesPort(server));
    Installed installed = Install(L"update-1.0-a.exe", L"update during the game");
    // The launcher starts at the game address (port 1: nothing answers),
    // catches it and opens the game window.
    ChildProcess launcher(installed.exe, installed.folder, L"http://127.0.0.1:1/game/play?skey=7");
    ASSERT_TRUE(Eventually([&] { return server.Requests() >= 2; })) << "the executable is being fetched";
    // Well within the download's 20 s wait for the reply: the held
    // download must still be alive when it is released.
    HWND game = launcher.WaitForWindow([](HWND w) { return GetDlgItem(w, 170) != nullptr; }, 10000);
    ASSERT_TRUE(game) << "the game window opened";
    SetEvent(release);
    // The download completes, is checked and kept under its fixed name (a
    // hand-over would have ended the process first).
    EXPECT_TRUE(Eventually([&] {
        return SortedFilesIn(installed.folder) == std::vector<std::wstring>{L"Launcher.exe", L"Launcher_staged.exe"};
    }));
    EXPECT_TRUE(launcher.Running()) << "the update did not end the game";
    EXPECT_TRUE(IsWindowVisible(game));
    EndProcess(launcher.Id());
    CloseHandle(release);
    ExpectTheStagedUpdateAppliedAtTheNextStart(installed, server);
}

// A deployment that never shows the launcher (firstUrl) checks for updates
// too; what it downloads during the game is applied at the next start.
TEST(UpdateDuringTheGame, AFirstUrlDeploymentUpdatesThroughTheStagedDownload) {
    PackagesUpdateServer server(UpdateRoutes(L"update-2.0-a.exe"));
    ASSERT_TRUE(OnThePackagesPort(server));
    Installed installed = Install(L"update-1.0-first-url-a.exe", L"first url update");
    ChildProcess game(installed.exe, installed.folder);
    ASSERT_TRUE(game.WaitForWindow([](HWND w) { return GetDlgItem(w, 170) != nullptr; })) << "the game window";
    EXPECT_TRUE(Eventually([&] {
        return SortedFilesIn(installed.folder) == std::vector<std::wstring>{L"Launcher.exe", L"Launcher_staged.exe"};
    })) << HoldsOnly(installed.folder, L"Launcher.exe").message();
    EXPECT_EQ(server.RequestPaths(), (std::vector<std::string>{"/version.txt", "/Launcher.exe"}));
    EXPECT_TRUE(game.Running()) << "the update did not end the game";
    EndProcess(game.Id());
    ExpectTheStagedUpdateAppliedAtTheNextStart(installed, server);
}

// A staged file is checked again before it is used: one signed by another
// certificate (put there by anyone who can write the folder) is deleted,
// and the start goes on to its launcher.
TEST(UpdateDuringTheGame, AStagedDownloadIsCheckedAgainBeforeItIsUsed) {
    PackagesUpdateServer server({{"/version.txt", {200, "1.0\r\n", false}}});
    ASSERT_TRUE(OnThePackagesPort(server));
    for (const wchar_t* staged : {L"update-2.0-b.exe", L"update-2.0-other-game-a.exe", L"update-0.9-a.exe"}) {
        Installed installed = Install(L"update-1.0-a.exe", L"staged checked again");
        ASSERT_TRUE(CopyFileW(PackagePath(staged).c_str(), (installed.folder + L"\\Launcher_staged.exe").c_str(), FALSE));
        ChildProcess launcher(installed.exe, installed.folder);
        EXPECT_TRUE(launcher.WaitForWindow([](HWND w) { return GetWindow(w, GW_OWNER) == nullptr; }))
            << Utf8Of(staged) << ": the launcher opens";
        EXPECT_TRUE(HoldsOnly(installed.folder, L"Launcher.exe")) << Utf8Of(staged);
        EXPECT_TRUE(ReadWholeFile(installed.exe) == ReadWholeFile(PackagePath(L"update-1.0-a.exe")));
        EndProcess(launcher.Id());
    }
}

// A staged download refused at the start was that start's one hand-over
// attempt: the launcher makes no check of its own (a newer version on the
// server waits for the next start).
TEST(UpdateDuringTheGame, ARefusedStagedDownloadIsTheStartsOnlyAttempt) {
    PackagesUpdateServer server(UpdateRoutes(L"update-2.0-a.exe"));
    ASSERT_TRUE(OnThePackagesPort(server));
    Installed installed = Install(L"update-1.0-a.exe", L"staged refused");
    ASSERT_TRUE(CopyFileW(PackagePath(L"update-2.0-b.exe").c_str(), (installed.folder + L"\\Launcher_staged.exe").c_str(),
                          FALSE));
    ChildProcess launcher(installed.exe, installed.folder);
    ASSERT_TRUE(launcher.WaitForWindow([](HWND w) { return GetWindow(w, GW_OWNER) == nullptr; }));
    Sleep(3000);  // the launcher's check would have asked for the version text by now
    EXPECT_EQ(server.Requests(), 0) << ::testing::PrintToString(server.RequestPaths());
    EXPECT_TRUE(launcher.Running());
    EXPECT_TRUE(HoldsOnly(installed.folder, L"Launcher.exe"));
    EndProcess(launcher.Id());
}

// The player closes the launcher while the download runs: the program ends
// and stays ended; the update waits, staged, for the next start.
TEST(UpdateDuringTheGame, ClosingTheLauncherStagesTheUpdateInsteadOfReopening) {
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    auto routes = UpdateRoutes(L"update-2.0-a.exe");
    routes["/Launcher.exe"].holdUntil = release;
    PackagesUpdateServer server(routes);
    ASSERT_TRUE(OnThePackagesPort(server));
    Installed installed = Install(L"update-1.0-a.exe", L"launcher closed during update");
    ChildProcess launcher(installed.exe, installed.folder);
    ASSERT_TRUE(Eventually([&] { return server.Requests() >= 2; })) << "the executable is being fetched";
    HWND pair = launcher.WaitForWindow([](HWND w) { return GetWindow(w, GW_OWNER) == nullptr; });
    ASSERT_TRUE(pair);
    // The download is released as the close is asked for: it completes
    // while the program shuts down, or the end of the process cuts it off.
    // Either way the program the player closed stays closed, and at most a
    // staged update is left.
    PostMessageW(pair, WM_SYSCOMMAND, SC_CLOSE, 0);
    SetEvent(release);
    EXPECT_EQ(launcher.WaitForExit(), std::optional<DWORD>(0));
    Sleep(3000);  // a hand-over's batch would have started the program again by now
    EXPECT_EQ(FindProcessOf(installed.exe), 0u) << "the program the player closed stays closed";
    std::vector<std::wstring> left = SortedFilesIn(installed.folder);
    EXPECT_TRUE(left == std::vector<std::wstring>{L"Launcher.exe"} ||
                left == (std::vector<std::wstring>{L"Launcher.exe", L"Launcher_staged.exe"}))
        << HoldsOnly(installed.folder, L"Launcher.exe").message();
    CloseHandle(release);
}

}  // namespace
