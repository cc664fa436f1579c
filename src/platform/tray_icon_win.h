#pragma once
// One icon in the notification area, removed again by its owner or when
// the object goes.
#include <windows.h>
#include <shellapi.h>

class TrayIcon {
public:
    TrayIcon() = default;
    ~TrayIcon() { Remove(); }
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Adds the icon of `owner` with identifier `id`; its mouse messages
    // arrive at the owner as `callbackMessage` (wParam = id, lParam = the
    // mouse message). `tip` is in the ANSI code page (at most 63 bytes are
    // shown). The icon handle stays the caller's.
    void Add(HWND owner, UINT id, UINT callbackMessage, HICON icon, const char* tip);
    void Remove();
    bool Shown() const { return shown_; }

private:
    NOTIFYICONDATAA data_{};
    bool shown_ = false;
};
