// What the game window costs while its GM button flashes, and after the
// flashing has stopped: the real game window made in this process from a
// package, the GM named and a new message reported through the chat
// window's window.external (as the chat page would, which Wine cannot run),
// the processor time of the process over a stretch of flashing, then the
// GM button's command (which stops the flashing) and the same stretch idle.
//   flash_probe.exe <seconds> <package> [Unix process id ...]
// The account interface and the game page point at a closed loopback port,
// so set-up waits for no network. Under Wine part of the work is done by
// other processes, the X server's drawing and wineserver's message passing:
// the processor time of the Unix processes named is read from /proc
// (through Wine's Z: drive) over the same stretches. Ends with 0 when the
// button flashed while measured and no tick came once the flashing had
// stopped.
#include <winsock2.h>
#include <windows.h>
#include <gdiplus.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "config/client_config.h"
#include "game/game_dialog_win.h"
#include "game/gm_chat_window_win.h"
#include "offline_package_win.h"

namespace {

constexpr UINT kGmChatCommand = 194;     // the GM button's command
constexpr UINT kGmChatCloseCommand = 185;  // the chat window's close button
constexpr DISPID kGetGsName = 101;       // window.external.getGsName(name)
constexpr DISPID kGetNewMsg = 102;       // window.external.getNewMsg()
constexpr DWORD kSettleMs = 3000;        // after each change, before measuring

double CpuMs() {
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return -1;
    auto ms = [](const FILETIME& t) { return double(uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 10000.0; };
    return ms(kernel) + ms(user);
}

// User and system time of Unix processes, from /proc/<id>/stat (clock
// ticks of 10 ms); -1 when one cannot be read.
std::vector<std::string> unixProcesses;
double UnixCpuMs() {
    double total = 0;
    for (const std::string& id : unixProcesses) {
        std::ifstream in("Z:\\proc\\" + id + "\\stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t name = stat.rfind(')');
        if (name == std::string::npos) return -1;
        // After the name: state (field 3) ... utime (14), stime (15).
        std::vector<std::string> fields;
        size_t at = name + 2;
        while (fields.size() < 13 && at < stat.size()) {
            size_t end = stat.find(' ', at);
            fields.push_back(stat.substr(at, end - at));
            if (end == std::string::npos) break;
            at = end + 1;
        }
        if (fields.size() < 13) return -1;
        total += (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) * 10.0;
    }
    return total;
}

HRESULT CallBridge(IDispatch* bridge, DISPID dispid, const wchar_t* text) {
    VARIANT argument;
    VariantInit(&argument);
    DISPPARAMS params{nullptr, nullptr, 0, 0};
    if (text) {
        argument.vt = VT_BSTR;
        argument.bstrVal = SysAllocString(text);
        params = {&argument, nullptr, 1, 0};
    }
    HRESULT hr = bridge->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                                nullptr);
    VariantClear(&argument);
    return hr;
}

// The flash timer's ticks as they reach the game window's message queue.
HWND gameWindow = nullptr;
long flashTicks = 0;
LRESULT CALLBACK CountTicks(int code, WPARAM removed, LPARAM parameter) {
    const MSG* message = reinterpret_cast<const MSG*>(parameter);
    if (code == HC_ACTION && removed == PM_REMOVE && message->hwnd == gameWindow &&
        message->message == kGmFlashTickMessage)
        ++flashTicks;
    return CallNextHookEx(nullptr, code, removed, parameter);
}

// The probe's course, one stage per timer: each timer is set for the time
// the stage lasts, so the probe itself wakes only at the stage changes.
struct Probe {
    CGameDialog* dialog = nullptr;
    DWORD seconds = 60;
    int stage = 0;
    double cpuAtStart = 0, unixAtStart = 0;
    long ticksAtStart = 0;
    double flashingMs = -1, idleMs = -1;
    double unixFlashingMs = -1, unixIdleMs = -1;
    long flashingTicks = 0, idleTicks = 0;
    bool flashStarted = false, flashStopped = false, timerLeft = true;
    bool failed = false;
};
Probe probe;

void Next(DWORD afterMs);

void CALLBACK Stage(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    CGameDialog& dialog = *probe.dialog;
    switch (probe.stage) {
    case 0:  // set-up done: the chat page names the GM and reports a message
        if (!dialog.IsSetUpDone() || !dialog.GmChat()) return Next(200);
        gameWindow = dialog.Hwnd();
        CallBridge(dialog.GmChat()->Bridge(), kGetGsName, L"客服小美");
        CallBridge(dialog.GmChat()->Bridge(), kGetNewMsg, nullptr);
        probe.flashStarted = dialog.GmFlashTimer() != 0;
        if (!probe.flashStarted) {
            std::fprintf(stderr, "flash_probe: getNewMsg started no flash timer\n");
            probe.failed = true;
            dialog.EndDialog(IDCANCEL);
            return;
        }
        ++probe.stage;
        return Next(kSettleMs);
    case 1:  // flashing: measure
        probe.unixAtStart = UnixCpuMs();
        probe.cpuAtStart = CpuMs();
        probe.ticksAtStart = flashTicks;
        ++probe.stage;
        return Next(probe.seconds * 1000);
    case 2:  // the player opens the chat window, which stops the flashing, and closes it again
        probe.flashingMs = CpuMs() - probe.cpuAtStart;
        probe.unixFlashingMs = UnixCpuMs() - probe.unixAtStart;
        probe.flashingTicks = flashTicks - probe.ticksAtStart;
        SendMessageW(dialog.Hwnd(), WM_COMMAND, kGmChatCommand, 0);
        probe.flashStopped = dialog.GmFlashTimer() == 0;
        if (CGmChatWnd* chat = dialog.GmChat()) SendMessageW(chat->Hwnd(), WM_COMMAND, kGmChatCloseCommand, 0);
        ++probe.stage;
        return Next(kSettleMs);
    case 3:  // steady: measure
        probe.unixAtStart = UnixCpuMs();
        probe.cpuAtStart = CpuMs();
        probe.ticksAtStart = flashTicks;
        ++probe.stage;
        return Next(probe.seconds * 1000);
    default:
        probe.idleMs = CpuMs() - probe.cpuAtStart;
        probe.unixIdleMs = UnixCpuMs() - probe.unixAtStart;
        probe.idleTicks = flashTicks - probe.ticksAtStart;
        probe.timerLeft = dialog.GmFlashTimer() != 0;
        dialog.EndDialog(IDCANCEL);
    }
}

void Next(DWORD afterMs) { SetTimer(nullptr, 0, afterMs, &Stage); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: flash_probe <seconds> <package> [Unix process id ...]\n");
        return 2;
    }
    probe.seconds = DWORD(std::atoi(argv[1]));
    for (int i = 3; i < argc; ++i) unixProcesses.push_back(argv[i]);
    if (UnixCpuMs() < 0) {
        std::fprintf(stderr, "flash_probe: cannot read the Unix processes' times\n");
        return 2;
    }
    CClientConfig config;
    const std::string nowhere = OpenOfflinePackage(argv[2], config);
    if (nowhere.empty()) {
        std::fprintf(stderr, "flash_probe: cannot read the package %s\n", argv[2]);
        return 2;
    }

    OleInitialize(nullptr);
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, &CountTicks, nullptr, GetCurrentThreadId());
    int result = 1;
    {
        CGameDialog dialog(config);
        dialog.SetPageUrl(nowhere + "/game/play?skey=7&from=http://www.game.localhost/login");
        probe.dialog = &dialog;
        Dialog::SetMainWindow(&dialog);
        Next(1000);
        dialog.DoModal();
        Dialog::SetMainWindow(nullptr);

        bool flashed = probe.flashStarted && probe.flashingTicks > 0;
        bool stopped = probe.flashStopped && !probe.timerLeft && probe.idleTicks == 0;
        if (probe.flashingMs >= 0 && probe.idleMs >= 0) {
            std::printf("GM button flashing, %lu s: processor %.1f ms (%.3f%% of one core), %ld flash steps\n",
                        probe.seconds, probe.flashingMs, probe.flashingMs / (probe.seconds * 10.0),
                        probe.flashingTicks);
            std::printf("after the flashing stopped, %lu s: processor %.1f ms (%.3f%% of one core), %ld flash ticks, "
                        "flash timer %s\n",
                        probe.seconds, probe.idleMs, probe.idleMs / (probe.seconds * 10.0), probe.idleTicks,
                        probe.timerLeft ? "still running" : "stopped");
            if (!unixProcesses.empty()) {
                std::string named;
                for (const std::string& id : unixProcesses) named += (named.empty() ? "" : ", ") + id;
                std::printf("Unix processes %s over the same stretches: %.0f ms flashing, %.0f ms after\n",
                            named.c_str(), probe.unixFlashingMs, probe.unixIdleMs);
            }
            result = flashed && stopped && !probe.failed ? 0 : 1;
        }
        if (!flashed) std::fprintf(stderr, "flash_probe: the GM button did not flash while measured\n");
        if (!stopped) std::fprintf(stderr, "flash_probe: the flashing went on after the GM button's command\n");
    }
    if (hook) UnhookWindowsHookEx(hook);
    Gdiplus::GdiplusShutdown(token);
    OleUninitialize();
    return result;
}
