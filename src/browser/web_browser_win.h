#pragma once
// The host of the WebBrowser control: a child window that creates the
// control, wraps the members of IWebBrowser2 the windows use (called by
// DISPID), and stays black while the page is held back.
#include <windows.h>
#include <exdisp.h>

#include <string>

#include "browser/web_ui_controller_win.h"
#include "platform/handles.h"
#include "platform/ole_control_host_win.h"

// DISPIDs of the IWebBrowser2 members the wrapper calls, as the control's
// type library gives them.
namespace web_browser_dispid {
constexpr DISPID kNavigate = 104;
constexpr DISPID kDocument = 203;
constexpr DISPID kWidth = 208;
constexpr DISPID kHeight = 209;
constexpr DISPID kSilent = 551;
}  // namespace web_browser_dispid

class CWebBrowser : public OleControlHost {
public:
    CWebBrowser();

    // Creates the control as a child window (style 0x50001000 by the owners).
    BOOL Create(const char* windowName, DWORD style, const RECT& rect, HWND parent, UINT id);

    void Navigate(const char* url, VARIANT* flags, VARIANT* targetFrame, VARIANT* postData, VARIANT* headers);
    void Navigate(const char* url) { Navigate(url, nullptr, nullptr, nullptr, nullptr); }
    // A new reference to the document, or null; the caller releases it.
    IDispatch* get_Document();
    void put_Width(long width);
    void put_Height(long height);
    void put_Silent(BOOL silent);
    void SetRedraw(BOOL redraw) { Send(WM_SETREDRAW, redraw); }

private:
    HRESULT InvokeByDispid(DISPID dispid, WORD kind, DISPPARAMS* params, VARIANT* result);
    void PutLong(DISPID dispid, VARTYPE type, long value);

    UniqueGdiObject black_;
};

class CWebBrowserEx : public CWebBrowser {
public:
    CWebBrowserEx() = default;
    // The control closes first: while it closes, its documents and its
    // connection point still talk to the controller.
    ~CWebBrowserEx() override;

    // The object handed to trusted page script as window.external; which
    // documents are trusted is the controller's (Controller().SetTrust):
    // navigating somewhere trusts nothing by itself.
    void SetExternal(IDispatch* external) { controller_->SetExternal(external); }
    // Connects the UI policy to the control; FALSE when there is no control.
    BOOL AttachController(BOOL keepScrollBars);
    void DetachController() { controller_->ConnectBrowser(nullptr); }
    CWebUIController& Controller() { return *controller_; }

private:
    // The documents may hold it longer than this host lives.
    ControllerReference controller_;
};
