#include "update/update_fixture.h"

#include <cstdlib>

#include "process_driver.h"

unsigned short UpdatePort() {
    return static_cast<unsigned short>(std::atoi(ReadWholeFile(PackagePath(L"update-port.txt")).c_str()));
}

testing::AssertionResult OnThePackagesPort(const LoopbackServer& server) {
    // Tested before the server, so that a missing port number is not reported as a port already
    // taken.
    if (UpdatePort() == 0)
        return testing::AssertionFailure() << "no update-port.txt: the ctest entry windows.update_packages makes "
                                              "the update packages";
    if (!server.Listening())
        return testing::AssertionFailure() << "port " << UpdatePort() << " was taken since the packages were made";
    return testing::AssertionSuccess();
}

std::map<std::string, LoopbackReply> UpdateRoutes(const wchar_t* newExecutable) {
    return {{"/version.txt", {200, "2.0\r\n", false}},
            {"/Launcher.exe", {200, ReadWholeFile(PackagePath(newExecutable)), false}}};
}

Installed Install(const wchar_t* package, const wchar_t* scratch, const wchar_t* folder, const wchar_t* exeName) {
    Installed installed;
    installed.folder = MakeScratchFolder(scratch) + L"\\" + folder;
    CreateDirectoryW(installed.folder.c_str(), nullptr);
    installed.exe = installed.folder + L"\\" + exeName;
    EXPECT_TRUE(CopyFileW(PackagePath(package).c_str(), installed.exe.c_str(), FALSE)) << Narrow(package);
    return installed;
}

DWORD FindProcessOf(const std::wstring& exe) {
    struct Search {
        std::wstring exe;
        DWORD found;
    } search{exe, 0};
    // EnumWindows takes a plain function pointer, so the lambda captures nothing and reaches
    // `search` through its LPARAM.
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
    // TerminateProcess returns before the process is gone; the wait, 5 s at most, is why the
    // handle also asks for SYNCHRONIZE.
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
}

NoCommandInterpreter::NoCommandInterpreter() {
    wchar_t value[MAX_PATH] = {};
    had_ = GetEnvironmentVariableW(L"COMSPEC", value, MAX_PATH) > 0;
    previous_ = value;
    SetEnvironmentVariableW(L"COMSPEC", L"C:\\no such folder\\cmd.exe");
}

NoCommandInterpreter::~NoCommandInterpreter() { SetEnvironmentVariableW(L"COMSPEC", had_ ? previous_.c_str() : nullptr); }
