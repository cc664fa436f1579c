// Measures how long a program takes from its start to its first visible
// top-level window, and to the request of its page reaching the page's
// server, for two programs in alternation (the program and its yardstick),
// and prints the medians and their ratio for each mark.
//   startup_probe.exe [--window layered|any|none] [--request <port> <path prefix>]
//                     <runs> <program> <yardstick> [argument] [yardstick argument]
// --window: which first window counts: the launcher's is its layered picture
// (the default), the game window's an ordinary one ("any"); "none" times no
// window. --request: the page server (tests/benchmarks/page_server.py) on
// that loopback port tells the probe when a GET whose path starts with the
// prefix has arrived. Ends with 1 when any run misses a mark.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double kDeadlineMs = 30000;  // a start that takes longer has failed

enum class WindowKind { Layered, Any, None };

struct Options {
    WindowKind window = WindowKind::Layered;
    bool request = false;
    unsigned short port = 0;
    std::string prefix;
};

double Now() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return double(counter.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// --- The first window ------------------------------------------------------

struct Search {
    DWORD processId;
    WindowKind kind;
    bool found;
};

BOOL CALLBACK FindVisible(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<Search*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // The launcher's picture window is layered and owned by nobody (its
    // companion dialog shows earlier, before the picture is drawn).
    bool layered = (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
    bool kindFits = search->kind == WindowKind::Any || layered;
    if (owner == search->processId && kindFits && !GetWindow(window, GW_OWNER) && IsWindowVisible(window))
        search->found = true;
    return !search->found;
}

bool WindowShown(DWORD processId, WindowKind kind) {
    Search search{processId, kind, false};
    EnumWindows(&FindVisible, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// --- The page's request ----------------------------------------------------

// A connection to the page server, armed for one request: readable once
// the server has seen it.
class RequestWatch {
public:
    RequestWatch() = default;
    ~RequestWatch() {
        if (socket_ != INVALID_SOCKET) closesocket(socket_);
    }
    RequestWatch(const RequestWatch&) = delete;
    RequestWatch& operator=(const RequestWatch&) = delete;

    bool Arm(unsigned short port, const std::string& prefix) {
        socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        if (socket_ == INVALID_SOCKET || connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return false;
        std::string wait = "WAIT " + prefix + "\n";
        if (send(socket_, wait.data(), int(wait.size()), 0) != int(wait.size())) return false;
        return ReadLine(5000).rfind("armed", 0) == 0;
    }

    // True once the server has reported the request; waits at most waitMs.
    bool Seen(DWORD waitMs) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(socket_, &readable);
        timeval timeout{0, long(waitMs) * 1000};
        if (select(0, &readable, nullptr, nullptr, &timeout) != 1) return false;
        return ReadLine(5000).rfind("seen", 0) == 0;
    }

private:
    std::string ReadLine(DWORD waitMs) {
        std::string line;
        DWORD timeout = waitMs;
        setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
        char c = 0;
        while (recv(socket_, &c, 1, 0) == 1 && c != '\n') line += c;
        return line;
    }

    SOCKET socket_ = INVALID_SOCKET;
};

// --- One run ---------------------------------------------------------------

// A started program, ended when the run is over.
class StartedProgram {
public:
    explicit StartedProgram(std::string commandLine) {
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        started_ = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                  &process_) != FALSE;
    }
    ~StartedProgram() {
        if (!started_) return;
        TerminateProcess(process_.hProcess, 0);
        WaitForSingleObject(process_.hProcess, 5000);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    bool Started() const { return started_; }
    DWORD Id() const { return process_.dwProcessId; }
    bool Ended(DWORD waitMs) const { return WaitForSingleObject(process_.hProcess, waitMs) == WAIT_OBJECT_0; }

private:
    PROCESS_INFORMATION process_{};
    bool started_ = false;
};

// Milliseconds from the start to each mark; negative for a mark missed.
struct Marks {
    double window = -1;
    double request = -1;
};

Marks TimeMarks(const Options& options, const std::string& program, const std::string& argument) {
    Marks marks;
    RequestWatch watch;
    if (options.request && !watch.Arm(options.port, options.prefix)) {
        std::printf("startup_probe: the page server on port %u does not answer\n", unsigned(options.port));
        return marks;
    }
    double start = Now();
    StartedProgram started("\"" + program + "\"" + (argument.empty() ? "" : " " + argument));
    if (!started.Started()) return marks;
    auto windowDue = [&] { return options.window != WindowKind::None && marks.window < 0; };
    auto requestDue = [&] { return options.request && marks.request < 0; };
    while ((windowDue() || requestDue()) && Now() - start < kDeadlineMs) {
        if (windowDue() && WindowShown(started.Id(), options.window)) marks.window = Now() - start;
        // The wait between looks: on the server's word when a request is
        // due, else on the program's end.
        if (requestDue()) {
            if (watch.Seen(1)) marks.request = Now() - start;
            if (started.Ended(0)) break;
        } else if (started.Ended(1)) {
            break;
        }
    }
    return marks;
}

// --- Figures -----------------------------------------------------------------

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The program's and the yardstick's times of one mark, run by run.
struct Figure {
    std::vector<double> program, yardstick, ratios;
    void Add(double a, double b) {
        program.push_back(a);
        yardstick.push_back(b);
        ratios.push_back(a / b);
    }
    void Print(const std::string& mark) const {
        std::printf("%s: program median %.1f ms, yardstick median %.1f ms, median ratio %.3f over %zu runs\n",
                    mark.c_str(), Median(program), Median(yardstick), Median(ratios), program.size());
    }
};

std::string FullPath(const char* path) {
    char full[MAX_PATH] = {};
    DWORD length = GetFullPathNameA(path, sizeof full, full, nullptr);
    return length > 0 && length < sizeof full ? full : path;
}

// The marks a run was to time and did not: "" when none.
std::string Missed(const Options& options, const Marks& marks) {
    std::string missed;
    if (options.window != WindowKind::None && marks.window < 0) missed = "first window";
    if (options.request && marks.request < 0) missed += missed.empty() ? "request" : " and request";
    return missed;
}

// Prints the marks the program or the yardstick missed in a run; true
// when there were any.
bool ReportMissed(const Options& options, const std::string& run, const Marks& program, const Marks& yardstick) {
    std::string programMissed = Missed(options, program), yardstickMissed = Missed(options, yardstick);
    if (programMissed.empty() && yardstickMissed.empty()) return false;
    std::printf("startup_probe: %s missed:%s%s%s%s\n", run.c_str(), programMissed.empty() ? "" : " the program's ",
                programMissed.c_str(), yardstickMissed.empty() ? "" : " the yardstick's ", yardstickMissed.c_str());
    return true;
}

bool ParseOptions(int& argc, char**& argv, Options& options) {
    while (argc > 1 && std::strncmp(argv[1], "--", 2) == 0) {
        std::string name = argv[1];
        if (name == "--window" && argc > 2) {
            std::string kind = argv[2];
            if (kind == "layered") options.window = WindowKind::Layered;
            else if (kind == "any") options.window = WindowKind::Any;
            else if (kind == "none") options.window = WindowKind::None;
            else return false;
            argc -= 2;
            argv += 2;
        } else if (name == "--request" && argc > 3) {
            options.request = true;
            options.port = static_cast<unsigned short>(std::atoi(argv[2]));
            options.prefix = argv[3];
            argc -= 3;
            argv += 3;
        } else {
            return false;
        }
    }
    return argc >= 4 && (options.request || options.window != WindowKind::None);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: startup_probe [--window layered|any|none] [--request <port> <path prefix>] "
                             "<runs> <program> <yardstick> [argument] [yardstick argument]\n");
        return 2;
    }
    WSADATA sockets;
    WSAStartup(MAKEWORD(2, 2), &sockets);
    int runs = std::atoi(argv[1]);
    // Full paths: CreateProcess looks for a bare name in the probe's own
    // folder before the current one.
    std::string program = FullPath(argv[2]), yardstick = FullPath(argv[3]);
    std::string argument = argc > 4 ? argv[4] : "", yardstickArgument = argc > 5 ? argv[5] : "";

    // A run of each warms the caches; a mark missed there would be missed
    // in every run.
    if (ReportMissed(options, "the first run", TimeMarks(options, program, argument),
                     TimeMarks(options, yardstick, yardstickArgument)))
        return 1;
    Figure window, request;
    int missed = 0;
    for (int run = 1; run <= runs; ++run) {
        Marks a = TimeMarks(options, program, argument), b = TimeMarks(options, yardstick, yardstickArgument);
        if (ReportMissed(options, "run " + std::to_string(run), a, b)) {
            ++missed;
            continue;
        }
        if (options.window != WindowKind::None) window.Add(a.window, b.window);
        if (options.request) request.Add(a.request, b.request);
    }
    if (options.window != WindowKind::None) window.Print("first window");
    if (options.request) request.Print("request for " + options.prefix);
    WSACleanup();
    return missed == 0 && runs > 0 ? 0 : 1;
}
