#include "platform/multimedia_timer_win.h"

#include <string>

namespace {

using SetEventFunction = MMRESULT(WINAPI*)(UINT, UINT, LPTIMECALLBACK, DWORD_PTR, UINT);
using KillEventFunction = MMRESULT(WINAPI*)(UINT);

struct TimerLibrary {
    SetEventFunction setEvent = nullptr;
    KillEventFunction killEvent = nullptr;
};

// Loaded once, by whichever thread asks first, and kept for the process's life.
const TimerLibrary& Library() {
    static const TimerLibrary library = [] {
        TimerLibrary loaded;
        // From the system folder by its full path, never a copy beside the
        // program; its own libraries from there too where the system can be
        // told so (older systems refuse the flag as unknown).
        wchar_t folder[MAX_PATH] = {};
        UINT length = GetSystemDirectoryW(folder, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) return loaded;
        const std::wstring path = std::wstring(folder) + L"\\winmm.dll";
        HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!module && GetLastError() == ERROR_INVALID_PARAMETER) module = LoadLibraryW(path.c_str());
        if (!module) return loaded;
        loaded.setEvent = reinterpret_cast<SetEventFunction>(
            reinterpret_cast<void*>(GetProcAddress(module, "timeSetEvent")));
        loaded.killEvent = reinterpret_cast<KillEventFunction>(
            reinterpret_cast<void*>(GetProcAddress(module, "timeKillEvent")));
        return loaded;
    }();
    return library;
}

}  // namespace

UINT StartPeriodicTimer(UINT delayMs, UINT resolutionMs, LPTIMECALLBACK callback, DWORD_PTR user) {
    const TimerLibrary& library = Library();
    if (!library.setEvent || !library.killEvent) return 0;
    return library.setEvent(delayMs, resolutionMs, callback, user, TIME_PERIODIC);
}

void StopPeriodicTimer(UINT id) {
    if (id == 0) return;
    if (const TimerLibrary& library = Library(); library.killEvent) library.killEvent(id);
}
