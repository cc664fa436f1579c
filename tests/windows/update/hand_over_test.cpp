// The hand-over's decisions where the test process can see them: the
// batch file's code page, the priority a program started by the batch
// leaves, and a process that ends while its download is being checked.
#include "loopback_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/process_priority_win.h"
#include "platform/text.h"
#include "process_driver.h"
#include "update/update_job_win.h"

namespace {

// Wine starts a program at the priority class the batch asks for, but the
// program itself then reads normal: tested from outside, a start-up that
// never leaves idle priority would pass. Here the class is set on the test
// process and read back, where it sticks.
TEST(ProcessPriority, IdleReturnsToNormalAndAPlayersOwnChoiceStays) {
    HANDLE self = GetCurrentProcess();
    ASSERT_TRUE(SetPriorityClass(self, IDLE_PRIORITY_CLASS));
    ASSERT_EQ(GetPriorityClass(self), DWORD(IDLE_PRIORITY_CLASS)) << "the system keeps the class";
    EXPECT_TRUE(LeaveIdlePriority());
    EXPECT_EQ(GetPriorityClass(self), DWORD(NORMAL_PRIORITY_CLASS));

    ASSERT_TRUE(SetPriorityClass(self, ABOVE_NORMAL_PRIORITY_CLASS));
    EXPECT_FALSE(LeaveIdlePriority());
    EXPECT_EQ(GetPriorityClass(self), DWORD(ABOVE_NORMAL_PRIORITY_CLASS));
    SetPriorityClass(self, NORMAL_PRIORITY_CLASS);
}

// The real program started at idle priority, as the hand-over batch starts
// it: seen from outside, it runs at normal priority once it has started.
// Wine drops the class given to CreateProcess, so the class is set on the
// suspended process instead, where it sticks until the program changes it.
TEST(ProcessPriority, TheProgramStartedAtIdleRunsAtNormal) {
    std::wstring folder = MakeScratchFolder(L"idle start");
    std::wstring exe = folder + L"\\Launcher.exe";
    ASSERT_TRUE(CopyFileW(PackagePath(L"good.exe").c_str(), exe.c_str(), FALSE));
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                               CREATE_SUSPENDED | IDLE_PRIORITY_CLASS, nullptr, folder.c_str(), &startup, &process));
    ASSERT_TRUE(SetPriorityClass(process.hProcess, IDLE_PRIORITY_CLASS));
    EXPECT_EQ(GetPriorityClass(process.hProcess), DWORD(IDLE_PRIORITY_CLASS)) << "the class sticks";
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    // The program leaves idle priority first thing; a launcher of its own
    // shows a second or so later.
    DWORD priority = 0;
    for (int i = 0; i < 200 && (priority = GetPriorityClass(process.hProcess)) != NORMAL_PRIORITY_CLASS; ++i) Sleep(50);
    EXPECT_EQ(priority, DWORD(NORMAL_PRIORITY_CLASS));
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 5000);
    CloseHandle(process.hProcess);
}

// The tests run with the players' code pages (936 for ANSI and OEM).
TEST(BatchCodePage, IsWhatTheInterpreterReadsBackOrNothing) {
    ASSERT_EQ(GetOEMCP(), 936u);
    struct Case {
        const wchar_t* text;
        bool writable;
    } cases[] = {
        {L"D:\\\u6E38\u620F 100%\\Launcher.exe", true},  // 游戏
        {L"D:\\\u8AA0\\\u904B.exe", true},               // 誠 and 運: GBK bytes ending in 0x5C
        {L"D:\\(a) & b ^ !c\\Launcher.exe", true},
        {L"D:\\\U0001F3AE\\Launcher.exe", false},        // a game controller: not in GBK
        {L"D:\\\u0E01\\Launcher.exe", false},            // Thai: not in GBK
    };
    for (const Case& c : cases) {
        std::optional<std::string> oem = OemFromWideExactly(c.text);
        EXPECT_EQ(oem.has_value(), c.writable) << Utf8FromWide(c.text);
        if (!oem) continue;
        int length = MultiByteToWideChar(CP_OEMCP, 0, oem->data(), int(oem->size()), nullptr, 0);
        std::wstring back(size_t(length), L'\0');
        MultiByteToWideChar(CP_OEMCP, 0, oem->data(), int(oem->size()), back.data(), length);
        EXPECT_EQ(back, c.text);
    }
    std::optional<std::string> chengYun = OemFromWideExactly(L"\u8AA0\u904B");
    ASSERT_TRUE(chengYun);
    EXPECT_EQ(*chengYun, "\xD5\\\xDF\\") << "written as GBK, backslash bytes and all";
}

// --- A process that ends while its download is checked -----------------------

constexpr wchar_t kChildPortVariable[] = L"HAND_OVER_TEST_SERVER_PORT";

// Run only as the child of the test below, from a copy of this program in
// a folder of its own: it fetches an update and ends itself, hard, at the
// first step of the checks.
TEST(DISABLED_HandOverChild, EndsWhileTheDownloadIsChecked) {
    wchar_t port[16] = {};
    ASSERT_TRUE(GetEnvironmentVariableW(kChildPortVariable, port, 16));
    UpdateJob job(nullptr, "1.0", "127.0.0.1", _wtoi(port), "/version.txt", "/Launcher.exe");
    job.beforeChecks = [] {
        TouchFile(L"checking");
        TerminateProcess(GetCurrentProcess(), 3);
    };
    RunUpdate(job, 4711);
    ADD_FAILURE() << "the checks were never reached";
}

TEST(HandOver, AProcessThatEndsDuringTheChecksLeavesNoDownload) {
    LoopbackServer server({{"/version.txt", {200, "2.0\r\n", false}},
                           {"/Launcher.exe", {200, ReadWholeFile(PackagePath(L"update-2.0-a.exe")), false}}});
    ASSERT_TRUE(server.Listening());
    std::wstring folder = MakeScratchFolder(L"hand over ended");
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring copy = folder + L"\\checker.exe";
    ASSERT_TRUE(CopyFileW(self, copy.c_str(), FALSE));

    SetEnvironmentVariableW(kChildPortVariable, std::to_wstring(server.Port()).c_str());
    ChildProcess child(copy, folder,
                       L"\"" + PackagesFolder() +
                           L"\" --gtest_also_run_disabled_tests --gtest_filter=DISABLED_HandOverChild.*");
    SetEnvironmentVariableW(kChildPortVariable, nullptr);
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.WaitForExit(60000), std::optional<DWORD>(3)) << "the child ended in its checks";
    EXPECT_EQ(server.RequestPaths(), (std::vector<std::string>{"/version.txt", "/Launcher.exe"}));
    std::vector<std::wstring> left = FilesIn(folder);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::wstring>{L"checker.exe", L"checking"}))
        << "the whole download was there, marked: it went with the process";
}

}  // namespace
