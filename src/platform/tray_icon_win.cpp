#include "platform/tray_icon_win.h"

#include "support/fixed_text.h"

bool TrayIcon::Add(HWND owner, UINT id, UINT callbackMessage, HICON icon, const char* tip) {
    Remove();
    data_ = {};
    // The record as far as its balloon fields: every shell since 2000 takes it.
    data_.cbSize = NOTIFYICONDATAA_V2_SIZE;
    data_.hWnd = owner;
    data_.uID = id;
    data_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data_.uCallbackMessage = callbackMessage;
    data_.hIcon = icon;
    // The tip holds 128 bytes; the settings give it 64 at most.
    CopyToField(data_.szTip, 64, tip ? tip : "");
    shown_ = Shell_NotifyIconA(NIM_ADD, &data_) != FALSE;
    return shown_;
}

bool TrayIcon::AddAgain() {
    if (!shown_) return false;
    shown_ = Shell_NotifyIconA(NIM_ADD, &data_) != FALSE;
    return shown_;
}

void TrayIcon::Remove() {
    if (!shown_) return;
    Shell_NotifyIconA(NIM_DELETE, &data_);
    shown_ = false;
}
