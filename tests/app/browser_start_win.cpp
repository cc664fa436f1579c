// The yardstick of a window with a web page: a program of the same
// toolchain that loads the system libraries the client loads, shows an
// ordinary window over the work area, hosts the WebBrowser control in it
// (through the same control host as the client) and navigates it to the
// address on its command line, then waits to be closed. It is measured
// against both of the client's windows with a page: the launcher's login
// area and the game window.
//   browser_start.exe <address>
// The window shows before the control is made: the least a program of this
// kind has to do before its first window, so the first window of the
// yardstick is the goal and its request to the page's server the fastest a
// hosted control gets there.
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>
#include <exdisp.h>
#include <gdiplus.h>
#include <ole2.h>

#include <initializer_list>
#include <string>

#include "platform/com_ptr.h"
#include "platform/ole_control_host_win.h"

namespace {

constexpr UINT kControlId = 170;

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

// What the client loads before its first window, loaded the same way.
class SystemLibraries {
public:
    SystemLibraries() {
        for (const char* library : {"wininet.dll", "wintrust.dll", "crypt32.dll", "shell32.dll"})
            LoadLibraryA(library);
        InitCommonControls();
        WSAStartup(MAKEWORD(2, 2), &sockets_);
        OleInitialize(nullptr);
        Gdiplus::GdiplusStartup(&gdiplus_, &input_, nullptr);
    }
    ~SystemLibraries() {
        Gdiplus::GdiplusShutdown(gdiplus_);
        OleUninitialize();
        WSACleanup();
    }
    SystemLibraries(const SystemLibraries&) = delete;
    SystemLibraries& operator=(const SystemLibraries&) = delete;

private:
    WSADATA sockets_{};
    Gdiplus::GdiplusStartupInput input_;
    ULONG_PTR gdiplus_ = 0;
};

// An ordinary captionless window over the whole work area, shown and
// painted at once.
HWND ShowWorkAreaWindow(HINSTANCE instance) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = L"BrowserYardstick";
    RegisterClassW(&windowClass);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    HWND window = CreateWindowExW(0, L"BrowserYardstick", L"yardstick", WS_POPUP | WS_CLIPCHILDREN, work.left,
                                  work.top, work.right - work.left, work.bottom - work.top, nullptr, nullptr, instance,
                                  nullptr);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    return window;
}

bool Navigate(OleControlHost& host, const std::string& address) {
    IUnknown* control = host.GetControlUnknown();
    ComPtr<IWebBrowser2> browser;
    if (!control || FAILED(control->QueryInterface(IID_IWebBrowser2, browser.PutVoid())) || !browser) return false;
    std::wstring wide(address.begin(), address.end());  // addresses here are ASCII
    BSTR url = SysAllocString(wide.c_str());
    HRESULT hr = browser->Navigate(url, nullptr, nullptr, nullptr, nullptr);
    SysFreeString(url);
    return SUCCEEDED(hr);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    std::string address = commandLine ? commandLine : "";
    if (address.empty()) address = "about:blank";
    SystemLibraries libraries;
    HWND window = ShowWorkAreaWindow(instance);
    if (!window) return 1;

    RECT client{};
    GetClientRect(window, &client);
    OleControlHost host;
    if (!host.CreateControl(CLSID_WebBrowser, L"", WS_CHILD | WS_VISIBLE, client, window, kControlId)) return 1;
    if (!Navigate(host, address)) return 1;

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (host.PreTranslateMessage(&message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
