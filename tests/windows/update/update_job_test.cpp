// The update check on the test's thread against a loopback update server:
// the status each server behaviour ends in, and that no file of a failed
// or finished download stays in the working directory. The test program
// itself is unsigned, so it never hands over.
#include "loopback_server.h"

#include "update/update_job_win.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/signature_win.h"
#include "process_driver.h"
#include "sample_package.h"

namespace {

// The fixture for tests that run the check itself: folder_ is set before each test and is the
// working directory Check uses by default, so FilesIn(folder_) shows what a run left behind.
class UpdateCheck : public testing::Test {
protected:
    void SetUp() override { folder_ = MakeScratchFolder(L"update check"); }

    // Calls RunUpdate directly and without a report window, so the status is simply the return
    // value. The 4711 ends up in front of the file names, as in 4711version.txt, which later tests
    // look for.
    UpdateStatus Check(LoopbackServer& server, const char* currentVersion, const std::string& folder = "") {
        UpdateJob job(nullptr, currentVersion, "127.0.0.1", server.Port(), "/version.txt", "/Launcher.exe");
        job.workingDirectory = folder.empty() ? Narrow(folder_) : folder;
        return RunUpdate(job, 4711);
    }

    std::wstring folder_;
};

LoopbackReply Version(const char* text) { return {200, text, false}; }

TEST_F(UpdateCheck, AVersionThatIsNotNewerEndsWithNothingLeft) {
    // 0.99 is older than 1.2 because the first number decides before 99 is held against 2. 1.2.5
    // is not newer than 1.2, and a text without digits ends as not newer, not as unreadable.
    for (const char* version : {"1.2", "1.2\r\n", "1.2.5\n", "1.1", "0.99", "no digits"}) {
        LoopbackServer server({{"/version.txt", Version(version)}});
        EXPECT_EQ(Check(server, "1.2"), kUpdateNotNewer) << version;
        EXPECT_EQ(server.RequestPaths(), std::vector<std::string>{"/version.txt"}) << version;
        EXPECT_TRUE(FilesIn(folder_).empty()) << "the version file is deleted after reading";
    }
}

TEST_F(UpdateCheck, ANewerVersionFetchesTheExecutableIntoTheProgramsFolder) {
    // A CRLF version file compares like a bare one; 1.10 is newer than 1.9.
    LoopbackServer server({{"/version.txt", Version("1.10\r\n")}, {"/Launcher.exe", {200, "MZ not signed", false}}});
    // The batch renames the download into the program's place: it is
    // fetched only into the program's own folder (here the test program's).
    wchar_t self[MAX_PATH] = {};
    // A null module gives the path of the running test program. The cut below drops the last
    // backslash too, which is why the names appended later start with one.
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring ownFolder = self;
    ownFolder.resize(ownFolder.rfind(L'\\'));
    EXPECT_EQ(Check(server, "1.9", Narrow(ownFolder)), kUpdateExecutableRefused)
        << "an unsigned program hands over to nothing";
    // The status is the same as in the next test; only the request list shows that here the
    // executable was fetched first and refused afterwards.
    EXPECT_EQ(server.RequestPaths(), (std::vector<std::string>{"/version.txt", "/Launcher.exe"}));
    EXPECT_FALSE(FileExists(ownFolder + L"\\4711Launcher.exe")) << "the refused download is deleted";
    EXPECT_FALSE(FileExists(ownFolder + L"\\4711version.txt"));
}

TEST_F(UpdateCheck, AWorkingDirectoryElsewhereFetchesNoExecutable) {
    LoopbackServer server({{"/version.txt", Version("2.0")}, {"/Launcher.exe", {200, "MZ not signed", false}}});
    EXPECT_EQ(Check(server, "1.0"), kUpdateExecutableRefused);
    EXPECT_EQ(server.RequestPaths(), std::vector<std::string>{"/version.txt"}) << "no download that could not be used";
    EXPECT_TRUE(FilesIn(folder_).empty());
}

TEST_F(UpdateCheck, FailedDownloadsLeaveNoFile) {
    struct Case {
        const char* name;
        std::map<std::string, LoopbackReply> routes;
        UpdateStatus status;
    } cases[] = {
        {"no version file", {}, kUpdateVersionUnavailable},
        {"version file cut short", {{"/version.txt", {200, "2.0 and a long tail", true}}}, kUpdateVersionUnavailable},
        {"version file 500", {{"/version.txt", {500, "2.0", false}}}, kUpdateVersionUnavailable},
        {"no executable", {{"/version.txt", Version("2.0")}}, kUpdateExecutableRefused},
        {"executable cut short",
         {{"/version.txt", Version("2.0")}, {"/Launcher.exe", {200, std::string(100000, 'x'), true}}},
         kUpdateExecutableRefused},
    };
    for (const Case& c : cases) {
        LoopbackServer server(c.routes);
        EXPECT_EQ(Check(server, "1.0"), c.status) << c.name;
        EXPECT_TRUE(FilesIn(folder_).empty()) << c.name;
    }
}

TEST_F(UpdateCheck, NoServerEndsAsAMissingVersionFile) {
    unsigned short port;
    {
        // This server exists only to yield a port. It is gone at the end of the block, so the job
        // finds nobody listening there.
        LoopbackServer gone(200, "");
        port = gone.Port();
    }
    UpdateJob job(nullptr, "1.0", "127.0.0.1", port, "/version.txt", "/Launcher.exe");
    job.workingDirectory = Narrow(folder_);
    EXPECT_EQ(RunUpdate(job, 1), kUpdateVersionUnavailable);
    UpdateJob unset(nullptr, "1.0", "", 80, "", "");
    unset.workingDirectory = Narrow(folder_);
    EXPECT_EQ(RunUpdate(unset, 1), kUpdateVersionUnavailable);
    EXPECT_TRUE(FilesIn(folder_).empty());
}

// The version text is read through the download's own handle, which the
// download leaves at the text's end: the check reads from the start, and a
// handle it cannot read through ends unreadable.
TEST_F(UpdateCheck, TheVersionTextIsReadThroughItsDownloadsHandle) {
    std::wstring versionFile = folder_ + L"\\4711version.txt";
    {
        // Delete-on-close removes the file when this block ends. The next block needs that: it
        // creates the same name with CREATE_NEW, which fails if the file still exists.
        UniqueFile written(CreateFileW(versionFile.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_FLAG_DELETE_ON_CLOSE, nullptr));
        ASSERT_TRUE(written);
        DWORD wrote = 0;
        ASSERT_TRUE(WriteFile(written.Get(), "2.0\r\n", 5, &wrote, nullptr));
        // An empty result means that no final status is reached yet. The next call reads the same
        // handle again, so each call must go back to the start itself.
        EXPECT_EQ(CheckVersionFile(written.Get(), "1.0"), std::nullopt) << "2.0 is newer than 1.0";
        EXPECT_EQ(CheckVersionFile(written.Get(), "2.0"), std::optional<UpdateStatus>(kUpdateNotNewer));
    }
    {
        UniqueFile writeOnly(
            CreateFileW(versionFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
        ASSERT_TRUE(writeOnly);
        EXPECT_EQ(CheckVersionFile(writeOnly.Get(), "1.0"), std::optional<UpdateStatus>(kUpdateVersionUnreadable));
    }
    EXPECT_TRUE(FilesIn(folder_).empty());
}

// The kept download is what the checks read and the batch takes: while the
// program holds it, another program may read it but not rename it away and
// put another file under its name.
TEST_F(UpdateCheck, AKeptDownloadCannotBeSwappedWhileItIsHeld) {
    LoopbackServer server({{"/Launcher.exe", {200, "MZ the checked bytes", false}}});
    const std::wstring path = folder_ + L"\\4711Launcher.exe", aside = folder_ + L"\\aside.exe";
    HttpDownload download;
    download.SetTarget("http://127.0.0.1:" + std::to_string(server.Port()) + "/Launcher.exe", Narrow(path), 1000, true);
    ASSERT_TRUE(download.Download());
    UniqueFile kept = download.TakeFile();
    ASSERT_TRUE(kept);
    // Renaming and deleting both need delete access, which Windows denies while an open handle
    // does not share it.
    EXPECT_FALSE(MoveFileW(path.c_str(), aside.c_str())) << "renamed away while held";
    EXPECT_FALSE(DeleteFileW(path.c_str()));
    // The share mode must admit whatever access the kept handle already has; a narrower one could
    // fail with a sharing violation although reading is allowed.
    HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE) << "a scanner may still read it";
    // Windows removes a file marked for deletion only when its last handle closes, so a reader
    // left open would keep it in the folder past kept.Reset().
    if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
    kept.Reset();
    EXPECT_TRUE(FilesIn(folder_).empty()) << "the marked download goes with its handle";
}

TEST_F(UpdateCheck, APathLongerThanTheSystemTakesFailsTheDownload) {
    LoopbackServer server({{"/version.txt", Version("2.0")}});
    // The backslash and 240 letters make 241 characters, and "\4711version.txt" adds 16: 257 in
    // all. MAX_PATH leaves 259 before the terminating null, so a scratch folder path of three
    // characters or more is already too long.
    std::string deep = Narrow(folder_) + "\\" + std::string(240, 'd');
    EXPECT_EQ(Check(server, "1.0", deep), kUpdateVersionUnavailable);
    EXPECT_EQ(server.Requests(), 0) << "nothing is fetched for a path that cannot be written";
}

TEST(UpdateThread, PostsItsStatusToTheReportWindowWithTheJob) {
    // 1.0 is not newer than the job's 3.1, so the run ends as kUpdateNotNewer and no executable is
    // involved.
    LoopbackServer server({{"/version.txt", Version("1.0")}});
    HWND report = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(report);
    auto* job = new UpdateJob(report, "3.1", "127.0.0.1", server.Port(), "/version.txt", "/Launcher.exe");
    job->workingDirectory = Narrow(MakeScratchFolder(L"update thread"));
    ASSERT_TRUE(StartUpdateThread(job));
    MSG message{};
    bool seen = false;
    // Waits at most about ten seconds, 200 rounds of 50 ms. PeekMessageW returns at once when the
    // queue is empty, so a message that never comes fails the test instead of hanging it.
    for (int i = 0; i < 200 && !seen; ++i) {
        // Status 0 arrives as WM_NULL, carrying the job.
        while (PeekMessageW(&message, report, 0, 0, PM_REMOVE))
            if (message.message == WM_NULL && message.wParam == reinterpret_cast<WPARAM>(job)) seen = true;
        Sleep(50);
    }
    EXPECT_TRUE(seen);
    DestroyWindow(report);
}

// --- Signer checks, with executables signed by throwaway certificates ----

std::string Package(const wchar_t* name) { return Narrow(PackagePath(name)); }

TEST(Signer, OnlyTheSameCertificateCounts) {
    EXPECT_FALSE(VerifiedSignerCertificate(Package(L"update-2.0-a.exe")).empty());
    EXPECT_TRUE(VerifiedSignerCertificate(Package(L"update-2.0-unsigned.exe")).empty());
    // In the last row neither file has a signer, so both certificates are empty; two empty results
    // must not count as the same certificate.
    struct Case {
        const wchar_t* file;
        const wchar_t* reference;
        bool same;
    } cases[] = {
        {L"update-2.0-a.exe", L"update-1.0-a.exe", true},
        {L"update-2.0-b.exe", L"update-1.0-a.exe", false},  // Wine trusts any signer: our comparison decides
        {L"update-2.0-unsigned.exe", L"update-1.0-a.exe", false},
        {L"update-2.0-a.exe", L"update-1.0-unsigned.exe", false},
        {L"update-2.0-unsigned.exe", L"update-1.0-unsigned.exe", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SignedBySameCertificate(Package(c.file), Package(c.reference)), c.same)
            << Narrow(c.file) << " vs " << Narrow(c.reference);
}

TEST(Signer, ADamagedSignedFileIsRefused) {
    std::wstring folder = MakeScratchFolder(L"damaged");
    std::wstring copy = folder + L"\\damaged.exe";
    std::string bytes = ReadWholeFile(PackagePath(L"update-2.0-a.exe"));
    // An XOR with a value other than zero changes the byte whatever it was, and the file keeps its
    // length.
    bytes[0x400] ^= 0x5A;  // a byte of the code
    // The temporary stream closes at the end of this statement, so the copy is complete before it
    // is checked. Binary mode keeps line-feed bytes from being widened to CR LF.
    std::ofstream(Narrow(copy), std::ios::binary) << bytes;
    EXPECT_TRUE(VerifiedSignerCertificate(Narrow(copy)).empty());
}

TEST(AcceptDownload, RefusesAndDeletesWhatMustNotRun) {
    std::wstring own = MakeScratchFolder(L"own folder");
    std::wstring elsewhere = MakeScratchFolder(L"elsewhere");
    std::string ownPath = Narrow(own) + "\\Launcher.exe";
    ASSERT_TRUE(CopyFileW(PackagePath(L"update-1.0-a.exe").c_str(), (own + L"\\Launcher.exe").c_str(), FALSE));
    wchar_t shortForm[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameW(own.c_str(), shortForm, MAX_PATH), 0u);  // the same folder by another name
    struct Case {
        const wchar_t* download;
        std::wstring folder;
        bool accepted;
    } cases[] = {
        {L"update-2.0-a.exe", own, true},
        {L"update-2.0-a.exe", std::wstring(shortForm) + L"\\", true},
        {L"update-2.0-a.exe", elsewhere, false},  // the new version would not land in place
        {L"update-2.0-b.exe", own, false},
        {L"update-2.0-unsigned.exe", own, false},
    };
    for (const Case& c : cases) {
        // For the short form, which already ends in a backslash, this gives two in a row; the path
        // must still count as the program's own folder.
        std::wstring download = c.folder + L"\\9Launcher.exe";
        ASSERT_TRUE(CopyFileW(PackagePath(c.download).c_str(), download.c_str(), FALSE));
        EXPECT_EQ(AcceptDownload(Narrow(download), ownPath), c.accepted) << Narrow(download);
        EXPECT_EQ(FileExists(download), c.accepted) << "a refused download is deleted";
        // Clears an accepted file away before the next row. After a refusal the file is already
        // gone and the failing call changes nothing.
        DeleteFileW(download.c_str());
    }
}

}  // namespace
