#pragma once
// The function keys of the game window's shortcut table, wherever they are
// pressed: in the game page, in the GM chat window or in the server list
// panel (the game window, as the application's main window, sees their
// keys after their own handling).
#include <windows.h>

#include "browser/web_browser_win.h"
#include "game/shortcut_table.h"

// F1 ... F12, and F10 without Alt, which arrives as a system key.
inline bool IsShortcutKey(const MSG& message) {
    if (message.message == WM_KEYDOWN) return IsFunctionKey(UINT(message.wParam));
    return message.message == WM_SYSKEYDOWN && message.wParam == VK_F10 && !(HIWORD(message.lParam) & KF_ALTDOWN);
}

// A page host whose function keys pass by the control's own accelerators
// (F5 would reload the page) on to the shortcut table.
class ShortcutPassingPageHost : public CWebBrowserEx {
public:
    BOOL PreTranslateMessage(MSG* message) override {
        if (IsShortcutKey(*message)) return FALSE;
        return CWebBrowserEx::PreTranslateMessage(message);
    }
};
