// The self-update through the update server as deployers run it: nginx,
// with a configuration of the test's own and the deployer's lines the
// README shows, serving the folder `pack publish` wrote for version 2.0
// (nginx_update_server.py starts it before this test and names its folder
// in NGINX_UPDATE). The real packaged 1.0 updates to 2.0 through it, with
// nginx's own ETag, Last-Modified and Accept-Ranges on every answer; the
// run the hand-over starts checks nothing, and the next start of 2.0 checks
// again and finds nothing newer.
#include "loopback_server.h"  // first: its socket header must precede windows.h
#include "update/update_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "process_driver.h"

namespace {

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// nginx's access log of the test's format, one request a line.
std::vector<std::string> Requests(const std::wstring& log) {
    std::vector<std::string> lines;
    std::istringstream in(ReadWholeFile(log));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

bool Starts(const std::string& line, const std::string& prefix) { return line.rfind(prefix, 0) == 0; }

int CountStarting(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (const std::string& line : lines) n += Starts(line, prefix);
    return n;
}

// The headers nginx sends for a static file of its own: a quoted ETag, a
// Last-Modified date, byte ranges.
void ExpectNginxHeaders(const std::string& line) {
    EXPECT_NE(line.find("etag=\""), std::string::npos) << line;
    EXPECT_NE(line.find("last_modified=\""), std::string::npos) << line;
    EXPECT_EQ(line.find("last_modified=\"-\""), std::string::npos) << line;
    EXPECT_NE(line.find("accept_ranges=bytes"), std::string::npos) << line;
}

TEST(NginxUpdateServer, UpdatesOneVersionToTheNextFromWhatPackPublishWroteAndThenFindsNothingNewer) {
    const char* named = std::getenv("NGINX_UPDATE");
    ASSERT_TRUE(named) << "NGINX_UPDATE names the folder of the nginx update server";
    const std::wstring server = Wide(named);
    ASSERT_TRUE(FileExists(server + L"\\port")) << "nginx_update_server.py start did not finish";
    const std::wstring log = server + L"\\access.log";
    const std::string published = ReadWholeFile(server + L"\\published.exe");
    ASSERT_FALSE(published.empty());

    Installed old;
    old.folder = MakeScratchFolder(L"nginx update") + L"\\My Games";
    ASSERT_TRUE(CreateDirectoryW(old.folder.c_str(), nullptr));
    old.exe = old.folder + L"\\Launcher.exe";
    ASSERT_TRUE(CopyFileW((server + L"\\Launcher-1.0.exe").c_str(), old.exe.c_str(), FALSE));
    const size_t before = Requests(log).size();

    ChildProcess launcher(old.exe, old.folder);
    ASSERT_TRUE(launcher.Started());
    ASSERT_EQ(launcher.WaitForExit(120000), 0u) << "the hand-over ends version 1.0";
    DWORD updated = 0;
    for (int i = 0; i < 1200 && !updated; ++i, Sleep(50)) updated = FindProcessOf(old.exe);
    ASSERT_NE(updated, 0u) << "version 2.0 did not start";
    EXPECT_EQ(ReadWholeFile(old.exe), published) << "what pack publish wrote replaced the program";

    // The run the batch started follows a hand-over: it removes what the
    // hand-over left and makes no update attempt of its own.
    const std::wstring batch = old.folder + L"\\Launcher_update.bat", end = old.folder + L"\\Launcher_update.end";
    bool cleaned = false;
    for (int i = 0; i < 600 && !cleaned; ++i, Sleep(50)) cleaned = !FileExists(batch) && !FileExists(end);
    ASSERT_TRUE(cleaned) << "2.0 removes the batch and its end mark";
    EndProcess(updated);

    // The player's next start, as the shortcut makes it: 2.0 asks for the
    // version text, finds nothing newer, and the executable must not follow.
    ChildProcess next(old.exe, old.folder);
    ASSERT_TRUE(next.Started());
    std::vector<std::string> requests;
    for (int i = 0; i < 600; ++i, Sleep(50)) {
        requests = Requests(log);
        requests.erase(requests.begin(), requests.begin() + std::min(before, requests.size()));
        if (CountStarting(requests, "GET /update/version.txt ") >= 2) break;
    }
    // An executable request would follow the version text within
    // milliseconds; 3 s covers a slow machine.
    Sleep(3000);
    requests = Requests(log);
    requests.erase(requests.begin(), requests.begin() + std::min(before, requests.size()));
    ASSERT_EQ(requests.size(), 3u) << ::testing::PrintToString(requests);
    const std::string exeSize = std::to_string(published.size());
    EXPECT_TRUE(Starts(requests[0], "GET /update/version.txt HTTP/1.1 200 5 ")) << requests[0];
    EXPECT_TRUE(Starts(requests[1], "GET /update/Launcher.exe HTTP/1.1 200 " + exeSize + " ")) << requests[1];
    EXPECT_TRUE(Starts(requests[2], "GET /update/version.txt HTTP/1.1 200 5 "))
        << "2.0 reads the version text whole, never from a cache: " << requests[2];
    for (const std::string& request : requests) ExpectNginxHeaders(request);
    EXPECT_NE(requests[0].find("cache_control=\"no-cache\""), std::string::npos) << requests[0];
    EXPECT_NE(requests[1].find("content_type=application/vnd.microsoft.portable-executable"), std::string::npos)
        << requests[1];

    EXPECT_TRUE(next.Running()) << "2.0 runs on";
    EndProcess(next.Id());
}

}  // namespace
