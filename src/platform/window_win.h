#pragma once
// The window layer: one C++ object per window, found from the handle; one
// place (WindowProc) that routes messages and commands to the handlers an
// object registered; subclassing of existing controls; notifications
// reflected back to the control that sent them.
#include <windows.h>

#include <functional>
#include <unordered_map>

// Reflected notifications: a parent sends them back to the child control
// object that sent the original message (WM_COMMAND becomes 0xBD11).
constexpr UINT kReflectBase = 0xBC00;
constexpr UINT kReflectedCommand = kReflectBase + WM_COMMAND;
constexpr UINT kReflectedDrawItem = kReflectBase + WM_DRAWITEM;

class Window {
public:
    Window() = default;
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND Hwnd() const { return hwnd_; }
    static Window* FromHandle(HWND hwnd);

    // Creates a window; this object sees its messages from WM_NCCREATE on.
    bool CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, const RECT& rect,
                  HWND parent, UINT id);
    // Takes over the messages of an existing window (a dialog's control).
    bool SubclassWindow(HWND hwnd);
    void DestroyWindow();

    // Called for every message the modal loop is about to dispatch, from
    // the target window up through its parents; TRUE swallows it.
    virtual BOOL PreTranslateMessage(MSG* message);

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return SendMessageW(hwnd_, message, wParam, lParam);
    }

protected:
    using Handler = std::function<LRESULT(WPARAM, LPARAM)>;
    // Registers the handler of a message; a later registration replaces an
    // earlier one, so a subclass can take over a message of its base.
    void OnMessage(UINT message, Handler handler) { handlers_[message] = std::move(handler); }
    // Registers the handler of a command identifier (menu, accelerator or
    // a control's notification code other than reflected ones).
    void OnCommandId(UINT id, std::function<void()> handler) { commands_[id] = std::move(handler); }

    // The default handling of the message now being handled.
    LRESULT Default();
    // Routing: registered handler, else reflection and command handlers,
    // else the default handling.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // A command not taken by a handler; FALSE leaves it to the default.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // The window is gone; the object may be reused or deleted.
    virtual void PostNcDestroy() {}

private:
    friend class CreationHook;
    static LRESULT CALLBACK StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Attach(HWND hwnd);
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

    struct CurrentMessage {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    HWND hwnd_ = nullptr;
    WNDPROC original_ = nullptr;
    CurrentMessage current_{};
    std::unordered_map<UINT, Handler> handlers_;
    std::unordered_map<UINT, std::function<void()>> commands_;
};

// While alive, the next window the thread creates is attached to `window`
// before it receives its first message (a thread-local CBT hook).
class CreationHook {
public:
    explicit CreationHook(Window* window);
    ~CreationHook();
    CreationHook(const CreationHook&) = delete;
    CreationHook& operator=(const CreationHook&) = delete;

private:
    static LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam);
    Window* outerWindow_;
    HHOOK outerHook_;
    HHOOK hook_ = nullptr;
};
