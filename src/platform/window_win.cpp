#include "platform/window_win.h"

namespace {
// The window object waiting for its handle while CreationHook is alive.
thread_local Window* pendingWindow = nullptr;
thread_local HHOOK pendingHook = nullptr;
}  // namespace

Window::~Window() {
    if (hwnd_ && IsWindow(hwnd_)) {
        // The object goes first: detach so no message reaches a dead object.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        if (original_) SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
        ::DestroyWindow(hwnd_);
    }
}

Window* Window::FromHandle(HWND hwnd) {
    if (!hwnd) return nullptr;
    if (GetWindowLongPtrW(hwnd, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&StaticWindowProc)) return nullptr;
    return reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

void Window::Attach(HWND hwnd) {
    hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    original_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StaticWindowProc)));
}

bool Window::CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style,
                      const RECT& rect, HWND parent, UINT id) {
    CreationHook hook(this);
    HWND hwnd = CreateWindowExW(exStyle, className, title, style, rect.left, rect.top, rect.right - rect.left,
                                rect.bottom - rect.top, parent,
                                (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)) : nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    return hwnd != nullptr && hwnd == hwnd_;
}

bool Window::SubclassWindow(HWND hwnd) {
    if (!hwnd || hwnd_ || FromHandle(hwnd)) return false;
    Attach(hwnd);
    return true;
}

void Window::DestroyWindow() {
    if (hwnd_) ::DestroyWindow(hwnd_);
}

BOOL Window::PreTranslateMessage(MSG*) { return FALSE; }

LRESULT Window::Default() {
    return CallWindowProcW(original_, hwnd_, current_.message, current_.wParam, current_.lParam);
}

BOOL Window::OnCommand(WPARAM wParam, LPARAM lParam) {
    // A control's notification goes back to the control object first.
    HWND control = reinterpret_cast<HWND>(lParam);
    if (Window* child = FromHandle(control); child && child != this)
        if (child->Send(kReflectedCommand, wParam, lParam)) return TRUE;
    auto command = commands_.find(LOWORD(wParam));
    if (command == commands_.end()) return FALSE;
    command->second();
    return TRUE;
}

LRESULT Window::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (auto handler = handlers_.find(message); handler != handlers_.end()) return handler->second(wParam, lParam);
    switch (message) {
    case WM_COMMAND:
        if (OnCommand(wParam, lParam)) return 0;
        break;
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (Window* child = FromHandle(item->hwndItem); child && child != this)
            if (child->Send(kReflectedDrawItem, wParam, lParam)) return TRUE;
        break;
    }
    default:
        break;
    }
    return Default();
}

LRESULT Window::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    CurrentMessage outer = current_;
    current_ = {message, wParam, lParam};
    LRESULT result = WindowProc(message, wParam, lParam);
    current_ = outer;
    return result;
}

LRESULT CALLBACK Window::StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* window = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!window) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message != WM_NCDESTROY) return window->Dispatch(message, wParam, lParam);

    // Last message: give it to the original procedure, then let go.
    WNDPROC original = window->original_;
    LRESULT result = window->Dispatch(message, wParam, lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    if (original) SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    window->hwnd_ = nullptr;
    window->original_ = nullptr;
    window->PostNcDestroy();
    return result;
}

CreationHook::CreationHook(Window* window) : outerWindow_(pendingWindow), outerHook_(pendingHook) {
    pendingWindow = window;
    hook_ = SetWindowsHookExW(WH_CBT, &HookProc, nullptr, GetCurrentThreadId());
    pendingHook = hook_;
}

// Windows created while another is being created (a dialog making its
// companion in WM_CREATE) nest: the outer hook's state comes back.
CreationHook::~CreationHook() {
    if (hook_) UnhookWindowsHookEx(hook_);
    pendingWindow = outerWindow_;
    pendingHook = outerHook_;
}

namespace {
// With an input method, the system may make the thread's IME window during
// the first top-level creation, before the window being created.
bool IsInputMethodWindow(HWND hwnd) {
    wchar_t className[16] = {};
    GetClassNameW(hwnd, className, 16);
    return lstrcmpiW(className, L"IME") == 0 || lstrcmpiW(className, L"MSCTFIME UI") == 0;
}
}  // namespace

LRESULT CALLBACK CreationHook::HookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && pendingWindow && !IsInputMethodWindow(reinterpret_cast<HWND>(wParam))) {
        // Only the first window: a dialog's controls follow it.
        Window* window = pendingWindow;
        pendingWindow = nullptr;
        window->Attach(reinterpret_cast<HWND>(wParam));
    }
    return CallNextHookEx(pendingHook, code, wParam, lParam);
}
