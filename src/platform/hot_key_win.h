#pragma once
// A global hot key registered for a window, unregistered when the object
// goes (or when asked).
#include <windows.h>

#include <functional>

class HotKey {
public:
    // The registration call: the system's, or a test's stand-in.
    using RegisterFunction = std::function<BOOL(HWND, int, UINT, UINT)>;
    explicit HotKey(RegisterFunction registerHotKey = ::RegisterHotKey) : register_(std::move(registerHotKey)) {}
    ~HotKey() { Unregister(); }
    HotKey(const HotKey&) = delete;
    HotKey& operator=(const HotKey&) = delete;

    // False when another program owns the combination. A key held down
    // reports once, not at the keyboard's repeat rate, where the system
    // knows how (since Windows 7); older systems refuse the flag and get
    // the key without it.
    bool Register(HWND window, int id, UINT modifiers, UINT virtualKey) {
        Unregister();
        if (!register_(window, id, modifiers | kNoRepeat, virtualKey)) {
            if (GetLastError() == ERROR_HOTKEY_ALREADY_REGISTERED) return false;
            if (!register_(window, id, modifiers, virtualKey)) return false;
        }
        window_ = window;
        id_ = id;
        registered_ = true;
        return true;
    }
    void Unregister() {
        if (registered_) UnregisterHotKey(window_, id_);
        registered_ = false;
    }
    bool Registered() const { return registered_; }

    static constexpr UINT kNoRepeat = 0x4000;  // MOD_NOREPEAT

private:
    RegisterFunction register_;
    HWND window_ = nullptr;
    int id_ = 0;
    bool registered_ = false;
};
