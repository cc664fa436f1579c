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
    // shown). The icon handle stays the caller's. False when the shell
    // refused it: there is no icon then.
    bool Add(HWND owner, UINT id, UINT callbackMessage, HICON icon, const char* tip);
    // Adds the icon shown before once more, after the shell's taskbar was
    // made anew (it knows none of the old icons then). False when there was
    // none, or the shell refused it.
    bool AddAgain();
    void Remove();
    bool Shown() const { return shown_; }

private:
    NOTIFYICONDATAA data_{};
    bool shown_ = false;
};
