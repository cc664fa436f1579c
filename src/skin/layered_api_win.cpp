/*
 * Calls the layered-window functions through pointers looked up at run time, with a User32 object
 * holding the module for each call. A pointer in recorder goes before the system's function, for
 * UpdateLayeredWindow alone.
 */
#include "skin/layered_api_win.h"

namespace {

UpdateLayeredWindowFn recorder = nullptr;

// "User32.DLL" for the length of one call.
class User32 {
public:
    User32() : module_(LoadLibraryA("User32.DLL")) {}
    ~User32() {
        if (module_) FreeLibrary(module_);
    }
    User32(const User32&) = delete;
    User32& operator=(const User32&) = delete;
    template <typename Function>
    Function Find(const char* name) const {
        return module_ ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module_, name))) : nullptr;
    }

private:
    HMODULE module_;
};

}  // namespace

bool CallUpdateLayeredWindow(HWND window, HDC screen, POINT* destination, SIZE* size, HDC source, POINT* origin,
                             COLORREF key, BLENDFUNCTION* blend, DWORD flags) {
    // Lives until the function returns, so the module stays loaded while the pointer found in it
    // is being called.
    User32 user32;
    auto update = recorder ? recorder : user32.Find<UpdateLayeredWindowFn>("UpdateLayeredWindow");
    if (!update) return false;
    return update(window, screen, destination, size, source, origin, key, blend, flags) != FALSE;
}

bool CallSetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags) {
    User32 user32;
    auto set = user32.Find<SetLayeredWindowAttributesFn>("SetLayeredWindowAttributes");
    return set && set(window, key, alpha, flags) != FALSE;
}

UpdateLayeredWindowFn RecordUpdateLayeredWindow(UpdateLayeredWindowFn replacement) {
    recorder = replacement;
    // The lookup passes over recorder, so the caller gets the system's function even with a
    // replacement set, or null where it is absent.
    return User32().Find<UpdateLayeredWindowFn>("UpdateLayeredWindow");
}
