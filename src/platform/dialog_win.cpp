#include "platform/dialog_win.h"

namespace {
Window* mainWindow = nullptr;
}

void Dialog::SetMainWindow(Window* window) { mainWindow = window; }
Window* Dialog::MainWindow() { return mainWindow; }

bool Dialog::Create() {
    CreationHook hook(this);
    HWND owner = owner_ ? owner_->Hwnd() : nullptr;
    HWND hwnd = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId_), owner, &DialogProc, 0);
    // The second test confirms that the new window became attached to this object and still is.
    return hwnd != nullptr && hwnd == Hwnd();
}

INT_PTR Dialog::DoModal() {
    modal_ = true;
    ended_ = false;
    result_ = -1;
    HWND owner = owner_ ? owner_->Hwnd() : nullptr;
    if (!Create()) return -1;
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled) EnableWindow(owner, FALSE);
    if (Hwnd() && !IsWindowVisible(Hwnd())) ShowWindow(Hwnd(), activatedOnShow_ ? SW_SHOW : SW_SHOWNA);

    MSG message;
    while (!ended_ && Hwnd()) {
        BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(int(message.wParam));  // leave it to the outer loop
            break;
        }
        if (got < 0) break;
        if (!PreTranslateChain(&message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    if (ownerWasEnabled) {
        EnableWindow(owner, TRUE);
        SetActiveWindow(owner);
    }
    DestroyWindow();
    modal_ = false;
    return result_;
}

void Dialog::EndDialog(INT_PTR result) {
    result_ = result;
    if (modal_) {
        ended_ = true;
        if (Hwnd()) PostMessageW(Hwnd(), WM_NULL, 0, 0);  // wake the loop if it waits
    } else if (Hwnd())
        ShowWindow(Hwnd(), SW_HIDE);
}

bool Dialog::PreTranslateChain(MSG* message) {
    // The target and its parents (or owners, for popups), then the main window.
    for (HWND hwnd = message->hwnd; hwnd; hwnd = GetParent(hwnd)) {
        Window* window = FromHandle(hwnd);
        if (window && window->PreTranslateMessage(message)) return true;
        // The main window has just had its turn, so the fallback below must not ask it twice.
        if (window && window == mainWindow) return false;
    }
    return mainWindow && mainWindow->Hwnd() && mainWindow->PreTranslateMessage(message);
}

BOOL Dialog::PreTranslateMessage(MSG* message) {
    bool keyboard = message->message >= WM_KEYFIRST && message->message <= WM_KEYLAST;
    if (!keyboard || !Hwnd()) return FALSE;
    if (message->hwnd != Hwnd() && !IsChild(Hwnd(), message->hwnd)) return FALSE;
    // TRUE means the message was already processed, so it must not be translated or dispatched
    // again.
    return IsDialogMessageW(Hwnd(), message);
}

BOOL Dialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (Window::OnCommand(wParam, lParam)) return TRUE;
    // Drops control notifications other than clicks: EN_CHANGE (0x0300) from an edit control stops
    // here, while a menu command with lParam 0 goes on.
    if (HIWORD(wParam) != BN_CLICKED && lParam != 0) return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK:
        OnOK();
        return TRUE;
    case IDCANCEL:
        OnCancel();
        return TRUE;
    default:
        return FALSE;
    }
}

bool Dialog::CreateShownInactive() {
    showInactive_ = true;
    bool made = Create();
    showInactive_ = false;
    return made;
}

LRESULT Dialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        BOOL defaultFocus = OnInitDialog();
        if (!showInactive_ || !Hwnd()) return defaultFocus;
        // Shown now, the system does not show a visible template again
        // (which would activate it), and without the default focus nothing
        // activates it either.
        ShowWindow(Hwnd(), SW_SHOWNOACTIVATE);
        return FALSE;
    }
    return Window::WindowProc(message, wParam, lParam);
}
