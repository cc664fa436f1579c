// The hand-over of the real packaged Launcher.exe as a transaction, with
// the batch run by the system's own command interpreter: a held program, a
// held download, a refused interpreter, a second instance during the wait
// and a batch cut off after each of its lines. In every case the folder
// holds a runnable "Launcher.exe" all along, each start makes at most one
// hand-over, and once the fault is gone nothing of the hand-over is left
// and the update is applied.
#include "loopback_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/text.h"
#include "process_driver.h"
#include "update/update_fixture.h"
#include "update/update_rules.h"

namespace {

template <typename Condition>
bool Eventually(Condition done, DWORD timeoutMs = 30000) {
    for (DWORD waited = 0; !done(); waited += 20) {
        if (waited >= timeoutMs) return false;
        Sleep(20);
    }
    return true;
}

std::vector<std::wstring> Sorted(std::vector<std::wstring> names) {
    std::sort(names.begin(), names.end());
    return names;
}

std::string Listing(const std::wstring& folder) {
    std::string text;
    for (const std::wstring& name : Sorted(FilesIn(folder))) text += (text.empty() ? "" : ", ") + Utf8FromWide(name);
    return "{" + text + "}";
}

bool HoldsOnlyTheProgram(const std::wstring& folder) {
    return FilesIn(folder) == std::vector<std::wstring>{L"Launcher.exe"};
}

const std::string& OldVersion() {
    static const std::string bytes = ReadWholeFile(PackagePath(L"update-1.0-a.exe"));
    return bytes;
}
const std::string& NewVersion() {
    static const std::string bytes = ReadWholeFile(PackagePath(L"update-2.0-a.exe"));
    return bytes;
}

// Looks at the folder every few milliseconds while a case runs: whether
// "Launcher.exe" was ever missing, and every name seen in it.
class FolderWatch {
public:
    explicit FolderWatch(std::wstring folder) : folder_(std::move(folder)), thread_([this] { Run(); }) {}
    ~FolderWatch() { Stop(); }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    bool ExecutableMissedOnce() const { return missed_; }

private:
    void Run() {
        std::wstring exe = folder_ + L"\\Launcher.exe";
        while (!stop_) {
            if (GetFileAttributesW(exe.c_str()) == INVALID_FILE_ATTRIBUTES) missed_ = true;
            Sleep(5);
        }
    }
    std::wstring folder_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> missed_{false};
    std::thread thread_;
};

// Another program holding a file open for reading, sharing only `sharing`.
class UniqueHolder {
public:
    UniqueHolder(const std::wstring& path, DWORD sharing)
        : file_(CreateFileW(path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~UniqueHolder() { Release(); }
    UniqueHolder(const UniqueHolder&) = delete;
    UniqueHolder& operator=(const UniqueHolder&) = delete;
    bool Held() const { return file_ != INVALID_HANDLE_VALUE; }
    void Release() {
        if (Held()) CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE file_;
};

void RemoveTreeContents(const std::wstring& folder) {
    for (const std::wstring& name : FilesIn(folder)) {
        std::wstring path = folder + L"\\" + name;
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
    }
}

void WriteWholeFile(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_EQ(written, bytes.size());
}

// As if the file had been written `minutes` ago: the start that follows a
// power cut comes after the machine's new start.
void SetWrittenMinutesAgo(const std::wstring& path, int minutes) {
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER time{{now.dwLowDateTime, now.dwHighDateTime}};
    time.QuadPart -= uint64_t(minutes) * 60 * 10000000;
    FILETIME then{time.LowPart, time.HighPart};
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &then));
    CloseHandle(file);
}

int ExecutableRequests(LoopbackServer& server) {
    std::vector<std::string> paths = server.RequestPaths();
    return int(std::count(paths.begin(), paths.end(), "/Launcher.exe"));
}

// The program that the batch (or anything else) started in `exe`'s place.
DWORD WaitForProgramOf(const std::wstring& exe, DWORD timeoutMs = 60000) {
    DWORD found = 0;
    Eventually([&] { return (found = FindProcessOf(exe)) != 0; }, timeoutMs);
    return found;
}

// Once the fault is gone, a start as the shortcut makes it updates: the
// hand-over completes and the new version runs in the old one's place,
// with nothing of the hand-over left beside it.
void ExpectTheNextStartsUpdate(const Installed& installed, LoopbackServer& server) {
    int before = ExecutableRequests(server);
    if (ReadWholeFile(installed.exe) == NewVersion()) {
        // Already through: a start finds nothing newer and leaves nothing.
        ChildProcess launcher(installed.exe, installed.folder);
        ASSERT_TRUE(launcher.WaitForWindow([](HWND w) { return GetWindow(w, GW_OWNER) == nullptr; }));
        EXPECT_TRUE(Eventually([&] { return HoldsOnlyTheProgram(installed.folder); })) << Listing(installed.folder);
        Sleep(1000);
        EXPECT_EQ(ExecutableRequests(server), before);
        EndProcess(launcher.Id());
        return;
    }
    ChildProcess launcher(installed.exe, installed.folder);
    ASSERT_EQ(launcher.WaitForExit(60000), std::optional<DWORD>(0)) << "the hand-over ends the program";
    DWORD started = WaitForProgramOf(installed.exe);
    ASSERT_NE(started, 0u) << "the new version started";
    EXPECT_TRUE(Eventually([&] { return HoldsOnlyTheProgram(installed.folder); })) << Listing(installed.folder);
    EndProcess(started);
    EXPECT_TRUE(ReadWholeFile(installed.exe) == NewVersion()) << "2.0 is in place";
    EXPECT_EQ(ExecutableRequests(server) - before, 1) << "one download, one hand-over";
}

// --- A held program ------------------------------------------------------------

// Another program (a scanner, an archive tool) holds "Launcher.exe" open for
// reading, sharing nothing but reading, for 40 s: the batch cannot replace
// it, gives up after its tries and starts the old version, which makes no
// second attempt. Released, the next start updates.
TEST(HandOverFaults, AnExecutableHeldFor40SecondsKeepsTheOldVersionWithOneAttempt) {
    PackagesUpdateServer server(UpdateRoutes(L"update-2.0-a.exe"));
    ASSERT_TRUE(OnThePackagesPort(server));
    Installed installed = Install(L"update-1.0-a.exe", L"hand-over held program");
    UniqueHolder holder(installed.exe, FILE_SHARE_READ);
    ASSERT_TRUE(holder.Held());
    DWORD heldSince = GetTickCount();
    FolderWatch watch(installed.folder);
    {
        ChildProcess launcher(installed.exe, installed.folder);
        ASSERT_EQ(launcher.WaitForExit(60000), std::optional<DWORD>(0)) << "the hand-over ends the program";
    }
    std::cout << "held program, after the hand-over: " << Listing(installed.folder) << "\n";
    DWORD old = WaitForProgramOf(installed.exe);
    ASSERT_NE(old, 0u) << "the batch gave up and started the old version";
    std::cout << "held program, the old version back after " << (GetTickCount() - heldSince) / 1000 << " s: "
              << Listing(installed.folder) << "\n";
    EXPECT_TRUE(ReadWholeFile(installed.exe) == OldVersion());
    // The old version removes what the batch left, and tries no update.
    EXPECT_TRUE(Eventually([&] { return HoldsOnlyTheProgram(installed.folder); })) << Listing(installed.folder);
    while (GetTickCount() - heldSince < 40000) Sleep(100);
    EXPECT_EQ(ExecutableRequests(server), 1) << "one attempt while the program is held";
    EXPECT_EQ(server.Requests(), 2) << "the restarted old version asked for nothing";
    EXPECT_EQ(FindProcessOf(installed.exe), old) << "the old version runs on";
    holder.Release();
    EndProcess(old);
    watch.Stop();
    EXPECT_FALSE(watch.ExecutableMissedOnce()) << "Launcher.exe was missing at some moment";

    ExpectTheNextStartsUpdate(installed, server);
    std::cout << "held program, the next start: " << Listing(installed.folder) << "\n";
}

// --- A held download -----------------------------------------------------------

// A virus scanner opens the download the moment the program lets go of it
// and keeps it: the batch cannot take it, gives up and starts the old
// version. Released, the next start removes the download and updates.
TEST(HandOverFaults, AHeldDownloadKeepsTheOldVersionAndGoesOnceReleased) {
    PackagesUpdateServer server(UpdateRoutes(L"update-2.0-a.exe"));
    ASSERT_TRUE(OnThePackagesPort(server));
    Installed installed = Install(L"update-1.0-a.exe", L"hand-over held download");
    FolderWatch watch(installed.folder);
    ChildProcess launcher(installed.exe, installed.folder);
    // The program's own handle shares no writing: the open succeeds only
    // once it has closed its handle, just before the batch starts.
    std::unique_ptr<UniqueHolder> holder;
    std::wstring download;
    ASSERT_TRUE(Eventually(
        [&] {
            for (const std::wstring& name : FilesIn(installed.folder)) {
                if (!IsOwnDownloadName(Utf8FromWide(name), "Launcher.exe")) continue;
                auto attempt = std::make_unique<UniqueHolder>(installed.folder + L"\\" + name, FILE_SHARE_READ);
                if (attempt->Held()) {
                    holder = std::move(attempt);
                    download = name;
                    return true;
                }
            }
            return false;
        },
        60000))
        << "the download was never free to open";
    ASSERT_EQ(launcher.WaitForExit(10000), std::optional<DWORD>(0)) << "the hand-over ends the program";
    std::cout << "held download, after the hand-over: " << Listing(installed.folder) << "\n";
    DWORD old = WaitForProgramOf(installed.exe);
    ASSERT_NE(old, 0u) << "the batch gave up and started the old version";
    std::cout << "held download, the old version back: " << Listing(installed.folder) << "\n";
    EXPECT_TRUE(ReadWholeFile(installed.exe) == OldVersion());
    // All but the held download goes.
    EXPECT_TRUE(Eventually([&] { return Sorted(FilesIn(installed.folder)) == Sorted({L"Launcher.exe", download}); }))
        << Listing(installed.folder);
    Sleep(2000);
    EXPECT_EQ(ExecutableRequests(server), 1) << "the restarted old version tried no update";
    holder.reset();
    EndProcess(old);
    watch.Stop();
    EXPECT_FALSE(watch.ExecutableMissedOnce()) << "Launcher.exe was missing at some moment";

    ExpectTheNextStartsUpdate(installed, server);
    std::cout << "held download, the next start: " << Listing(installed.folder) << "\n";
}

// --- A refused interpreter ------------------------------------------------------

TEST(HandOverFaults, ARefusedInterpreterLeavesTheProgramRunningAndNothingBehind) {
    PackagesUpdateServer server(UpdateRoutes(L"update-2.0-a.exe"));
    ASSERT_TRUE(OnThePackagesPort(server));
    Installed installed = Install(L"update-1.0-a.exe", L"hand-over refused interpreter");
    FolderWatch watch(installed.folder);
    {
        NoCommandInterpreter none;  // for the program, which inherits the environment
        ChildProcess launcher(installed.exe, installed.folder);
        ASSERT_TRUE(Eventually([&] { return ExecutableRequests(server) == 1; }));
        Sleep(5000);  // a hand-over would have ended the program by now
        EXPECT_TRUE(launcher.Running()) << "the program runs on";
        EXPECT_TRUE(HoldsOnlyTheProgram(installed.folder)) << Listing(installed.folder);
        std::cout << "refused interpreter, after the attempt: " << Listing(installed.folder) << "\n";
        EXPECT_EQ(ExecutableRequests(server), 1) << "one attempt";
        EndProcess(launcher.Id());
    }
    watch.Stop();
    EXPECT_FALSE(watch.ExecutableMissedOnce());
    EXPECT_TRUE(ReadWholeFile(installed.exe) == OldVersion());
    ExpectTheNextStartsUpdate(installed, server);
}

// --- A read-only folder -------------------------------------------------------------

// The program cannot write even the version file where it runs: the check
// ends at once, nothing is fetched, and the program runs on (no loop of
// restarts). Where it can write, the same program updates.
TEST(HandOverFaults, AReadOnlyFolderRunsOnWithoutALoop) {
    char variable[MAX_PATH] = {};
    if (!GetEnvironmentVariableA("READ_ONLY_FOLDER", variable, MAX_PATH))
        GTEST_SKIP() << "run by ctest, with its read-only folder";
    std::string root = variable;
    std::replace(root.begin(), root.end(), '/', '\\');
    std::wstring folder(root.begin(), root.end());
    if (!FileExists(folder + L"\\.read-only-view"))
        GTEST_SKIP() << "this machine does not allow a read-only view (" << ReadWholeFile(folder + L"\\.cannot-mount")
                     << ")";
    PackagesUpdateServer server(UpdateRoutes(L"update-2.0-a.exe"));
    ASSERT_TRUE(OnThePackagesPort(server));
    Installed writable{folder + L"\\writable", folder + L"\\writable\\Launcher.exe"};
    Installed readOnly{folder + L"\\read-only", folder + L"\\read-only\\Launcher.exe"};
    ASSERT_TRUE(CopyFileW(PackagePath(L"update-1.0-a.exe").c_str(), writable.exe.c_str(), FALSE));
    std::wstring probe = readOnly.folder + L"\\probe";
    ASSERT_EQ(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE)
        << "the view refuses writing";

    std::cout << "read-only folder, before: " << Listing(readOnly.folder) << "\n";
    {
        ChildProcess launcher(readOnly.exe, readOnly.folder);
        ASSERT_TRUE(launcher.WaitForWindow([](HWND w) { return GetWindow(w, GW_OWNER) == nullptr; }));
        Sleep(5000);  // a download and a hand-over would have come by now
        EXPECT_TRUE(launcher.Running()) << "the program runs on";
        EXPECT_EQ(server.Requests(), 0) << "nothing is fetched into a folder that refuses it";
        EndProcess(launcher.Id());
    }
    std::cout << "read-only folder, after: " << Listing(readOnly.folder) << "\n";
    EXPECT_TRUE(HoldsOnlyTheProgram(writable.folder)) << Listing(writable.folder);
    EXPECT_TRUE(ReadWholeFile(writable.exe) == OldVersion());
    // The fault gone: the same folder, writable.
    ExpectTheNextStartsUpdate(writable, server);
}

// --- A process ended between two steps --------------------------------------------

// The program is ended from outside the moment its download is whole: in
// its checks, between them and the batch, or just after. Whatever it left,
// Launcher.exe is whole, and the next starts clean up and update.
TEST(HandOverFaults, AProgramEndedOnceItsDownloadIsWholeLeavesARunnableProgram) {
    PackagesUpdateServer server(UpdateRoutes(L"update-2.0-a.exe"));
    ASSERT_TRUE(OnThePackagesPort(server));
    Installed installed = Install(L"update-1.0-a.exe", L"hand-over ended between steps");
    FolderWatch watch(installed.folder);
    {
        ChildProcess launcher(installed.exe, installed.folder);
        ASSERT_TRUE(Eventually(
            [&] {
                for (const std::wstring& name : FilesIn(installed.folder)) {
                    WIN32_FILE_ATTRIBUTE_DATA data;
                    if (IsOwnDownloadName(Utf8FromWide(name), "Launcher.exe") &&
                        GetFileAttributesExW((installed.folder + L"\\" + name).c_str(), GetFileExInfoStandard,
                                             &data) &&
                        data.nFileSizeLow == NewVersion().size())
                        return true;
                }
                return !launcher.Running();
            },
            60000));
        EndProcess(launcher.Id());
    }
    Sleep(3000);  // a batch that did start is through its first steps
    std::cout << "ended between steps, left: " << Listing(installed.folder) << "\n";
    std::string exe = ReadWholeFile(installed.exe);
    EXPECT_TRUE(exe == OldVersion() || exe == NewVersion()) << "a whole Launcher.exe";
    // Whatever the batch started runs on; the player's next start comes a
    // minute later or more.
    if (DWORD started = FindProcessOf(installed.exe)) EndProcess(started);
    std::wstring batch = installed.folder + L"\\Launcher_update.bat";
    if (FileExists(batch)) SetWrittenMinutesAgo(batch, 10);
    {
        ChildProcess start(installed.exe, installed.folder);
        ASSERT_TRUE(start.WaitForWindow([](HWND w) { return GetWindow(w, GW_OWNER) == nullptr; }));
        EXPECT_TRUE(Eventually([&] { return HoldsOnlyTheProgram(installed.folder); }, 10000))
            << Listing(installed.folder);
        EndProcess(start.Id());
    }
    watch.Stop();
    EXPECT_FALSE(watch.ExecutableMissedOnce());
    ExpectTheNextStartsUpdate(installed, server);
}

// --- A second instance during the batch's wait -------------------------------------

// The player starts the program again while the batch waits: that start
// finds the batch at work, leaves its files alone and asks for no update;
// the hand-over goes on, and nothing is left once it is through.
TEST(HandOverFaults, ASecondInstanceDuringTheWaitLeavesTheHandOverAlone) {
    PackagesUpdateServer server(UpdateRoutes(L"update-2.0-a.exe"));
    ASSERT_TRUE(OnThePackagesPort(server));
    Installed installed = Install(L"update-1.0-a.exe", L"hand-over second instance");
    // Held for a few seconds, so that the batch is surely still waiting
    // when the second instance starts.
    auto holder = std::make_unique<UniqueHolder>(installed.exe, FILE_SHARE_READ);
    FolderWatch watch(installed.folder);
    {
        ChildProcess launcher(installed.exe, installed.folder);
        ASSERT_EQ(launcher.WaitForExit(60000), std::optional<DWORD>(0)) << "the hand-over ends the program";
    }
    std::cout << "second instance, the batch waiting: " << Listing(installed.folder) << "\n";
    ChildProcess second(installed.exe, installed.folder);
    ASSERT_TRUE(second.WaitForWindow([](HWND w) { return GetWindow(w, GW_OWNER) == nullptr; }));
    Sleep(1000);
    EXPECT_EQ(server.Requests(), 2) << "the second instance asks for no update";
    EXPECT_TRUE(FileExists(installed.folder + L"\\Launcher_update.bat")) << "the batch at work is left alone";
    holder.reset();
    // The batch goes on: the new version replaces the old one, unless the
    // running second instance keeps the system from it (then the batch
    // gives up and starts the old version). Either way the end mark comes.
    ASSERT_TRUE(Eventually([&] { return FileExists(installed.folder + L"\\Launcher_update.end") ||
                                        HoldsOnlyTheProgram(installed.folder); },
                           40000))
        << Listing(installed.folder);
    DWORD started = 0;
    Eventually([&] {
        DWORD found = FindProcessOf(installed.exe);
        if (found && found != second.Id()) started = found;
        return started != 0;
    });
    ASSERT_NE(started, 0u) << "the batch started the program";
    EXPECT_TRUE(Eventually([&] { return HoldsOnlyTheProgram(installed.folder); })) << Listing(installed.folder);
    std::cout << "second instance, the batch through: " << Listing(installed.folder) << " with "
              << (ReadWholeFile(installed.exe) == NewVersion() ? "2.0" : "1.0") << " in place\n";
    EXPECT_EQ(server.Requests(), 2) << "the program the batch started asks for no update either";
    EndProcess(started);
    EndProcess(second.Id());
    watch.Stop();
    EXPECT_FALSE(watch.ExecutableMissedOnce());
    ExpectTheNextStartsUpdate(installed, server);
}

// An instance that was already running when another one handed over: its
// own download completes while that batch runs. Rewriting the batch would
// change the lines its interpreter is about to read: this instance hands
// over to nothing and runs on, the batch untouched.
TEST(HandOverFaults, AnInstanceRunningDuringAnotherOnesBatchLeavesThatBatchAlone) {
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    auto routes = UpdateRoutes(L"update-2.0-a.exe");
    routes["/Launcher.exe"].holdUntil = release;
    PackagesUpdateServer server(routes);
    ASSERT_TRUE(OnThePackagesPort(server));
    Installed installed = Install(L"update-1.0-a.exe", L"hand-over batch running");
    ChildProcess launcher(installed.exe, installed.folder);
    ASSERT_TRUE(Eventually([&] { return server.Requests() >= 2; })) << "the executable is being fetched";
    // The other instance's batch, at work in its wait.
    const std::wstring batch = installed.folder + L"\\Launcher_update.bat";
    const std::string running = "@echo off\r\nrem the other instance's hand-over\r\n";
    WriteWholeFile(batch, running);
    SetEvent(release);
    // The download goes once it is refused.
    EXPECT_TRUE(Eventually([&] {
        return Sorted(FilesIn(installed.folder)) == Sorted({L"Launcher.exe", L"Launcher_update.bat"});
    })) << Listing(installed.folder);
    Sleep(1000);  // a batch started by this instance would have ended it by now
    EXPECT_TRUE(launcher.Running()) << "no second hand-over";
    EXPECT_EQ(ReadWholeFile(batch), running) << "the running batch is untouched";
    EXPECT_EQ(ExecutableRequests(server), 1);
    EndProcess(launcher.Id());
    CloseHandle(release);
}

// --- A batch cut off after each of its lines -------------------------------------------

// The interpreter's own text for `text` (the program writes it so): lines
// ended in a carriage return and a line feed.
std::string AsWritten(const std::string& text) {
    std::string written;
    for (char c : text) {
        if (c == '\n') written += '\r';
        written += c;
    }
    return written;
}

// A power cut after line N of the batch: the batch of the hand-over with
// the program's own text up to line N, run by the interpreter to its end.
// Then the program is started as the shortcut starts it, a minute later or
// more (the batch's time set back): it runs, the old version or the new,
// and removes what the batch left; the start after that updates.
TEST(HandOverFaults, ABatchCutOffAfterAnyLineLeavesARunnableProgram) {
    PackagesUpdateServer server(UpdateRoutes(L"update-2.0-a.exe"));
    ASSERT_TRUE(OnThePackagesPort(server));
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    std::wstring interpreter = std::wstring(system) + L"\\cmd.exe";
    Installed installed = Install(L"update-1.0-a.exe", L"hand-over cut off");
    std::string download = Narrow(installed.folder) + "\\4711Launcher.exe";
    const std::string batch = HandOverBatch(Narrow(installed.exe), download);
    size_t lines = size_t(std::count(batch.begin(), batch.end(), '\n'));
    ASSERT_GT(lines, 20u);
    for (size_t cut = 1; cut <= lines; ++cut) {
        SCOPED_TRACE("cut after line " + std::to_string(cut));
        RemoveTreeContents(installed.folder);
        ASSERT_TRUE(CopyFileW(PackagePath(L"update-1.0-a.exe").c_str(), installed.exe.c_str(), FALSE));
        ASSERT_TRUE(CopyFileW(PackagePath(L"update-2.0-a.exe").c_str(), (installed.folder + L"\\4711Launcher.exe").c_str(),
                              FALSE));
        size_t end = 0;
        for (size_t n = 0; n < cut; ++n) end = batch.find('\n', end) + 1;
        std::wstring batchPath = installed.folder + L"\\Launcher_update.bat";
        WriteWholeFile(batchPath, AsWritten(batch.substr(0, end)));
        {
            ChildProcess cmd(interpreter, installed.folder, L"/c \"" + batchPath + L"\"");
            ASSERT_TRUE(cmd.WaitForExit(30000).has_value()) << "the cut batch ends";
        }
        // Its last line may have started the program already.
        if (DWORD early = WaitForProgramOf(installed.exe, cut == lines ? 20000 : 0)) EndProcess(early);
        std::string before = Listing(installed.folder);
        std::string exe = ReadWholeFile(installed.exe);
        ASSERT_TRUE(exe == OldVersion() || exe == NewVersion()) << "a whole Launcher.exe after the cut; " << before;
        if (FileExists(batchPath)) SetWrittenMinutesAgo(batchPath, 10);

        bool leftovers = !HoldsOnlyTheProgram(installed.folder);
        int requestsBefore = server.Requests();
        ChildProcess start(installed.exe, installed.folder);
        ASSERT_TRUE(start.WaitForWindow([](HWND w) { return GetWindow(w, GW_OWNER) == nullptr; }))
            << "the program runs after the cut; " << before;
        EXPECT_TRUE(Eventually([&] { return HoldsOnlyTheProgram(installed.folder); }, 5000))
            << "the start removes what the batch left; " << Listing(installed.folder);
        if (leftovers) {
            EXPECT_EQ(server.Requests(), requestsBefore) << "the start after a hand-over makes no attempt";
        }
        std::cout << "cut after line " << cut << ": " << before << " with "
                  << (exe == NewVersion() ? "2.0" : "1.0") << "; the next start left "
                  << Listing(installed.folder) << "\n";
        EndProcess(start.Id());
    }
    // The start after that updates normally (from the last case's state the
    // program is 2.0 already; from a cut before the move, 1.0).
    RemoveTreeContents(installed.folder);
    ASSERT_TRUE(CopyFileW(PackagePath(L"update-1.0-a.exe").c_str(), installed.exe.c_str(), FALSE));
    ExpectTheNextStartsUpdate(installed, server);
}

}  // namespace
