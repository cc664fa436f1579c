// Measures the time from starting a program to its first visible layered
// top-level window,
// for two programs in alternation, and prints the medians and their ratio.
//   startup_probe.exe <runs> <program> <yardstick program> [argument of the program]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Search {
    DWORD processId;
    bool found;
};

// The launcher's first window is its layered picture; the game window is
// an ordinary one ("--any-window").
bool anyWindow = false;

BOOL CALLBACK FindVisible(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<Search*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // The picture's own window: layered, visible, owned by nobody (the
    // launcher's companion dialog shows earlier, before the picture is drawn).
    bool layered = (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
    if (owner == search->processId && (layered || anyWindow) && !GetWindow(window, GW_OWNER) && IsWindowVisible(window))
        search->found = true;
    return !search->found;
}

double Now() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return double(counter.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// Milliseconds to the first visible window, or a negative value on failure.
double TimeToWindow(const std::string& program, const std::string& argument) {
    std::string commandLine = "\"" + program + "\"" + (argument.empty() ? "" : " " + argument);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    double start = Now();
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    Search search{process.dwProcessId, false};
    double elapsed = -1;
    while (Now() - start < 30000) {
        EnumWindows(&FindVisible, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            elapsed = Now() - start;
            break;
        }
        if (WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0) break;
    }
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 5000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return elapsed;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--any-window") {
        anyWindow = true;
        --argc;
        ++argv;
    }
    if (argc < 4) {
        std::fprintf(stderr, "usage: startup_probe [--any-window] <runs> <program> <yardstick> [argument] "
                             "[yardstick argument]\n");
        return 2;
    }
    int runs = std::atoi(argv[1]);
    std::string program = argv[2], yardstick = argv[3], argument = argc > 4 ? argv[4] : "";
    std::string yardstickArgument = argc > 5 ? argv[5] : "";
    TimeToWindow(program, argument);  // warm the caches
    TimeToWindow(yardstick, yardstickArgument);
    std::vector<double> measured, bare, ratios;
    for (int i = 0; i < runs; ++i) {
        double a = TimeToWindow(program, argument), b = TimeToWindow(yardstick, yardstickArgument);
        if (a < 0 || b < 0) continue;
        measured.push_back(a);
        bare.push_back(b);
        ratios.push_back(a / b);
    }
    std::printf("first window: program median %.1f ms, yardstick median %.1f ms, median ratio %.3f over %zu runs\n",
                Median(measured), Median(bare), Median(ratios), measured.size());
    return measured.empty() ? 1 : 0;
}
