#pragma once
// A global hot key registered for a window, unregistered when the object
// goes (or when asked).
#include <windows.h>

class HotKey {
public:
    HotKey() = default;
    ~HotKey() { Unregister(); }
    HotKey(const HotKey&) = delete;
    HotKey& operator=(const HotKey&) = delete;

    // False when another program owns the combination.
    bool Register(HWND window, int id, UINT modifiers, UINT virtualKey) {
        Unregister();
        if (!RegisterHotKey(window, id, modifiers, virtualKey)) return false;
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

private:
    HWND window_ = nullptr;
    int id_ = 0;
    bool registered_ = false;
};
