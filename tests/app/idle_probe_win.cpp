// What a program costs once its window is open and nothing happens: the
// processor time it takes over a stretch of idle seconds, and its private
// bytes after opening.
//   idle_probe.exe <seconds> <program> [argument]
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Search {
    DWORD processId;
    bool found;
};

BOOL CALLBACK FindVisible(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<Search*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId && !GetWindow(window, GW_OWNER) && IsWindowVisible(window)) search->found = true;
    return !search->found;
}

double CpuMs(HANDLE process) {
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(process, &created, &ended, &kernel, &user)) return -1;
    auto ms = [](const FILETIME& t) { return double(uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 10000.0; };
    return ms(kernel) + ms(user);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: idle_probe <seconds> <program> [argument]\n");
        return 2;
    }
    int seconds = std::atoi(argv[1]);
    std::string commandLine = "\"" + std::string(argv[2]) + "\"" + (argc > 3 ? " " + std::string(argv[3]) : "");
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 1;
    Search search{process.dwProcessId, false};
    for (int waited = 0; !search.found && waited < 30000; waited += 50) {
        EnumWindows(&FindVisible, reinterpret_cast<LPARAM>(&search));
        if (!search.found) Sleep(50);
    }
    int result = 1;
    if (search.found) {
        Sleep(3000);  // let the opening settle
        PROCESS_MEMORY_COUNTERS_EX memory{};
        memory.cb = sizeof memory;
        GetProcessMemoryInfo(process.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory);
        double before = CpuMs(process.hProcess);
        Sleep(DWORD(seconds) * 1000);
        double after = CpuMs(process.hProcess);
        // Wine leaves PrivateUsage at 0 and reports the private bytes as
        // the page-file usage, as older Windows versions did.
        size_t privateBytes = memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage;
        std::printf("idle %d s: processor %.1f ms (%.3f%%), private bytes after opening %zu KiB, working set %zu KiB\n",
                    seconds, after - before, (after - before) / (seconds * 10.0), privateBytes / 1024,
                    size_t(memory.WorkingSetSize / 1024));
        result = 0;
    }
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 5000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}
