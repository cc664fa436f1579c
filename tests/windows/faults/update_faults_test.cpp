// The update check against an update server that misbehaves on purpose:
// each behaviour ends in its status, within the download time-outs, and
// leaves no file of the download in the working directory. The test
// program is unsigned, so a download that arrives whole is still refused.
#include "loopback_server.h"

#include "update/update_job_win.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process_driver.h"

namespace {

constexpr unsigned long kTick = 4711;  // names the downloads "4711version.txt", "4711Launcher.exe"

struct Outcome {
    UpdateStatus status;
    DWORD elapsedMs;
};

Outcome Check(unsigned short port, const std::wstring& folder, const char* host = "127.0.0.1") {
    UpdateJob job(nullptr, "1.0", host, port, "/version.txt", "/Launcher.exe");
    job.workingDirectory = Narrow(folder);
    // As if the program ran from that folder: the download may then be fetched.
    job.executablePath = Narrow(folder) + "\\Launcher.exe";
    DWORD start = GetTickCount();
    UpdateStatus status = RunUpdate(job, kTick);
    return {status, GetTickCount() - start};
}

LoopbackReply Whole(const std::string& body) { return {200, body}; }
LoopbackReply Misbehaving(void (*set)(LoopbackReply&), const std::string& body = "2.0") {
    LoopbackReply reply{200, body};
    set(reply);
    return reply;
}

struct ServerCase {
    const char* name;
    std::map<std::string, LoopbackReply> routes;
    UpdateStatus status;
};

// The version file's and the executable's server, each way it can fail.
const ServerCase kServers[] = {
    {"version: reset in the middle of the body",
     {{"/version.txt", Misbehaving([](LoopbackReply& r) { r.resetMidBody = true; }, "2.0 and the rest of it")}},
     kUpdateVersionUnavailable},
    {"version: connection closed without an answer",
     {{"/version.txt", Misbehaving([](LoopbackReply& r) { r.closeAtOnce = true; })}},
     kUpdateVersionUnavailable},
    {"version: 500", {{"/version.txt", {500, "2.0"}}}, kUpdateVersionUnavailable},
    {"version: a body far larger than a version file",
     {{"/version.txt", Misbehaving([](LoopbackReply& r) { r.repeatTo = 8 << 20; }, "9")}},
     kUpdateVersionUnavailable},
    {"version: invalid UTF-8 reads as no version", {{"/version.txt", Whole("\xFF\xFE\xC0\x80" "2.0")}},
     kUpdateNotNewer},
    {"version: redirected to a file on this machine",
     {{"/version.txt", Misbehaving([](LoopbackReply& r) {
           r.status = 302;
           r.location = "file:///C:/windows/win.ini";
       })}},
     kUpdateVersionUnavailable},
    // Read as the deployer meant: newer, so the executable is asked for
    // (and is missing here), where a misread version would end as not newer.
    {"version: UTF-8 mark and blank lines", {{"/version.txt", Whole("\xEF\xBB\xBF\r\n\r\n2.0\r\n")}},
     kUpdateExecutableRefused},
    {"version: UTF-16", {{"/version.txt", Whole(std::string("\xFF\xFE" "2\0.\0" "0\0\r\0\n\0", 12))}},
     kUpdateExecutableRefused},
    {"executable: reset in the middle of the body",
     {{"/version.txt", Whole("2.0")},
      {"/Launcher.exe", Misbehaving([](LoopbackReply& r) { r.resetMidBody = true; }, std::string(200000, 'x'))}},
     kUpdateExecutableRefused},
    {"executable: 500", {{"/version.txt", Whole("2.0")}, {"/Launcher.exe", {500, "MZ"}}}, kUpdateExecutableRefused},
    {"executable: a body far larger than the program",
     {{"/version.txt", Whole("2.0")},
      {"/Launcher.exe", Misbehaving([](LoopbackReply& r) { r.repeatTo = 80 << 20; }, "MZ")}},
     kUpdateExecutableRefused},
};

class MisbehavingUpdateServer : public testing::TestWithParam<ServerCase> {};

TEST_P(MisbehavingUpdateServer, EndsInItsStatusWithNoFileLeft) {
    std::wstring folder = MakeScratchFolder(L"update faults");
    LoopbackServer server(GetParam().routes);
    ASSERT_TRUE(server.Listening());
    Outcome outcome = Check(server.Port(), folder);
    EXPECT_EQ(outcome.status, GetParam().status);
    EXPECT_TRUE(FilesIn(folder).empty()) << "a file of the download was left";
    EXPECT_LT(outcome.elapsedMs, kDownloadTimeoutMs);
}

INSTANTIATE_TEST_SUITE_P(, MisbehavingUpdateServer, testing::ValuesIn(kServers), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

// The download itself, whatever the check makes of its file afterwards (the
// unsigned test program refuses every download it gets whole): each
// misbehaviour fails it and leaves no file; a whole body succeeds.
struct DownloadCase {
    const char* name;
    LoopbackReply reply;
    bool succeeds;
};

const DownloadCase kDownloads[] = {
    {"whole", {200, std::string(200000, 'x')}, true},
    {"reset in the middle of the body", Misbehaving([](LoopbackReply& r) { r.resetMidBody = true; },
                                                    std::string(200000, 'x')), false},
    {"500", {500, "MZ"}, false},
    {"a body beyond the bound", Misbehaving([](LoopbackReply& r) { r.repeatTo = 300000; }, "MZ"), false},
};

class MisbehavingDownload : public testing::TestWithParam<DownloadCase> {};

TEST_P(MisbehavingDownload, FailsAndLeavesNoFile) {
    std::wstring folder = MakeScratchFolder(L"update download");
    LoopbackServer server({{"/Launcher.exe", GetParam().reply}});
    std::string path = Narrow(folder) + "\\4711Launcher.exe";
    HttpDownload download;
    download.SetTarget(server.Address("/Launcher.exe"), path, 256 * 1024);
    EXPECT_EQ(download.Download(), GetParam().succeeds) << GetParam().name;
    if (GetParam().succeeds) {
        EXPECT_EQ(ReadWholeFile(folder + L"\\4711Launcher.exe"), GetParam().reply.body);
    } else {
        EXPECT_TRUE(FilesIn(folder).empty()) << GetParam().name;
    }
}

INSTANTIATE_TEST_SUITE_P(, MisbehavingDownload, testing::ValuesIn(kDownloads), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

TEST(UpdateFaults, AStalledServerEndsTheCheckAtTheTimeOut) {
    // Half of each body, then nothing until the server ends (30 s).
    auto stalled = [](const std::string& body) {
        LoopbackReply reply{200, body};
        reply.stall = true;
        return reply;
    };
    struct Case {
        const char* name;
        std::map<std::string, LoopbackReply> routes;
        UpdateStatus status;
    } cases[] = {
        {"version file", {{"/version.txt", stalled("2.0 and a long tail")}}, kUpdateVersionUnavailable},
        {"executable", {{"/version.txt", Whole("2.0")}, {"/Launcher.exe", stalled(std::string(100000, 'x'))}},
         kUpdateExecutableRefused},
    };
    for (const Case& c : cases) {
        std::wstring folder = MakeScratchFolder(L"update stalled");
        LoopbackServer server(c.routes);
        Outcome outcome = Check(server.Port(), folder);
        EXPECT_EQ(outcome.status, c.status) << c.name;
        EXPECT_TRUE(FilesIn(folder).empty()) << c.name;
        // Ended by the client's time-out, not by the server giving up.
        EXPECT_GE(outcome.elapsedMs, kDownloadTimeoutMs - 1000) << c.name;
        EXPECT_LT(outcome.elapsedMs, kDownloadTimeoutMs + 8000) << c.name;
    }
}

TEST(UpdateFaults, ARedirectToAnotherHostIsFollowedAndItsDownloadStillChecked) {
    // The other host: "localhost" rather than 127.0.0.1, on its own port.
    LoopbackServer other({{"/v.txt", Whole("2.0")}, {"/new.exe", Whole("MZ not signed")}});
    auto redirect = [&](const char* path) {
        LoopbackReply reply{302, ""};
        reply.location = "http://localhost:" + std::to_string(other.Port()) + path;
        return reply;
    };
    LoopbackServer server({{"/version.txt", redirect("/v.txt")}, {"/Launcher.exe", redirect("/new.exe")}});
    std::wstring folder = MakeScratchFolder(L"update redirected");
    EXPECT_EQ(Check(server.Port(), folder).status, kUpdateExecutableRefused) << "an unsigned download is refused";
    EXPECT_EQ(other.RequestPaths(), (std::vector<std::string>{"/v.txt", "/new.exe"}));
    EXPECT_TRUE(FilesIn(folder).empty());
}

// An empty path would fetch the server's root and name the file after the
// host: the check ends at once with the path's status.
TEST(UpdateFaults, AnEmptyVersionUrlOrExeUrlEndsTheCheckWithoutARequest) {
    LoopbackServer server(200, "2.0");
    struct Case {
        const char* versionUrl;
        const char* exeUrl;
        UpdateStatus status;
    } cases[] = {{"", "/Launcher.exe", kUpdateVersionUnavailable}, {"/version.txt", "", kUpdateExecutableRefused}};
    for (const Case& c : cases) {
        std::wstring folder = MakeScratchFolder(L"update empty path");
        UpdateJob job(nullptr, "1.0", "127.0.0.1", server.Port(), c.versionUrl, c.exeUrl);
        job.workingDirectory = Narrow(folder);
        job.executablePath = Narrow(folder) + "\\Launcher.exe";
        EXPECT_EQ(RunUpdate(job, kTick), c.status) << c.versionUrl << " " << c.exeUrl;
        EXPECT_TRUE(FilesIn(folder).empty());
    }
    EXPECT_EQ(server.Requests(), 0);
}

TEST(UpdateFaults, NoServerListeningEndsAsAMissingVersionFile) {
    unsigned short port;
    {
        LoopbackServer gone(200, "");
        port = gone.Port();
    }
    std::wstring folder = MakeScratchFolder(L"update refused");
    Outcome outcome = Check(port, folder);
    EXPECT_EQ(outcome.status, kUpdateVersionUnavailable);
    EXPECT_LT(outcome.elapsedMs, 5000u) << "a refused connection fails at once";
    EXPECT_TRUE(FilesIn(folder).empty());
}

// The working directory refuses the download's file: a folder of the very
// name the download takes stands in its place.
TEST(UpdateFaults, AFileThatCannotBeWrittenFailsItsDownloadAndLeavesNothingOfIt) {
    LoopbackServer server({{"/version.txt", Whole("2.0")}, {"/Launcher.exe", Whole("MZ not signed")}});
    struct Case {
        const wchar_t* blocked;
        UpdateStatus status;
        int requests;
    } cases[] = {
        {L"4711version.txt", kUpdateVersionUnavailable, 0},
        {L"4711Launcher.exe", kUpdateExecutableRefused, 1},
    };
    for (const Case& c : cases) {
        std::wstring folder = MakeScratchFolder(L"update unwritable");
        ASSERT_TRUE(CreateDirectoryW((folder + L"\\" + c.blocked).c_str(), nullptr));
        int before = server.Requests();
        EXPECT_EQ(Check(server.Port(), folder).status, c.status) << Narrow(c.blocked);
        EXPECT_EQ(server.Requests() - before, c.requests) << "nothing is fetched into a file that cannot be made";
        EXPECT_EQ(FilesIn(folder), std::vector<std::wstring>{c.blocked});
    }
}

// The disk fills up in the middle of the download: the download fails and
// what was written of it goes.
TEST(UpdateFaults, ADiskThatFillsUpFailsTheDownloadAndLeavesNothingOfIt) {
    char folder[MAX_PATH] = {};
    if (!GetEnvironmentVariableA("SMALL_DISK", folder, MAX_PATH)) GTEST_SKIP() << "run by ctest, with its small disk";
    std::string path = folder;
    for (char& c : path)
        if (c == '/') c = '\\';
    std::wstring disk(path.begin(), path.end());
    if (!FileExists(disk + L"\\.small-disk"))
        GTEST_SKIP() << "this machine does not allow mounting a small disk ("
                     << ReadWholeFile(disk + L"\\.cannot-mount") << ")";
    LoopbackServer server({{"/version.txt", Whole("2.0")}, {"/Launcher.exe", Whole(std::string(512 * 1024, 'M'))}});
    // The download alone: it fails, and nothing of it stays.
    HttpDownload download;
    download.SetTarget(server.Address("/Launcher.exe"), Narrow(disk) + "\\4711Launcher.exe", 1 << 20);
    EXPECT_FALSE(download.Download());
    EXPECT_EQ(FilesIn(disk), std::vector<std::wstring>{L".small-disk"});
    // And the check around it.
    EXPECT_EQ(Check(server.Port(), disk).status, kUpdateExecutableRefused);
    EXPECT_EQ(FilesIn(disk), std::vector<std::wstring>{L".small-disk"});
}

TEST(UpdateFaults, AWorkingDirectoryThatIsGoneFailsTheCheck) {
    LoopbackServer server({{"/version.txt", Whole("2.0")}});
    std::wstring folder = MakeScratchFolder(L"update gone");
    RemoveDirectoryW(folder.c_str());
    EXPECT_EQ(Check(server.Port(), folder).status, kUpdateVersionUnavailable);
    EXPECT_EQ(server.Requests(), 0);
    EXPECT_FALSE(FileExists(folder));
}

}  // namespace
