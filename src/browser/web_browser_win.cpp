/*
 * Hosts the WebBrowser control and drives it through IDispatch by dispatch number. Create makes
 * the control; navigation, the document getter and the property setters then pack their arguments
 * into VARIANTs and go through InvokeByDispid, which fails while there is no control.
 * CWebBrowserEx adds a controller, connected to the control's IWebBrowser2 once the control exists
 * and detached again on destruction.
 */
#include "browser/web_browser_win.h"

#include <exdispid.h>

#include "platform/com_ptr.h"
#include "platform/com_types_win.h"
#include "platform/text.h"

using namespace web_browser_dispid;

CWebBrowser::CWebBrowser() {
    // Black while the control's windows are sized to nothing or unpainted.
    OnMessage(WM_PAINT, [this](WPARAM, LPARAM) {
        PAINTSTRUCT paint;
        // BeginPaint also marks the area as painted; without it the system would keep sending
        // WM_PAINT.
        HDC dc = BeginPaint(Hwnd(), &paint);
        RECT client;
        GetClientRect(Hwnd(), &client);
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EndPaint(Hwnd(), &paint);
        return LRESULT(0);
    });
    for (UINT message : {WM_CTLCOLORMSGBOX, WM_CTLCOLOREDIT, WM_CTLCOLORLISTBOX, WM_CTLCOLORBTN, WM_CTLCOLORDLG,
                         WM_CTLCOLORSCROLLBAR, WM_CTLCOLORSTATIC}) {
        OnMessage(message, [this](WPARAM, LPARAM) {
            Default();
            // The brush is made at the first such message and kept in the object, because the
            // system paints with it after this handler has returned.
            if (!black_) black_.Reset(CreateSolidBrush(RGB(0, 0, 0)));
            return reinterpret_cast<LRESULT>(black_.Get());
        });
    }
}

BOOL CWebBrowser::Create(const char* windowName, DWORD style, const RECT& rect, HWND parent, UINT id) {
    return CreateControl(CLSID_WebBrowser, WideFromAnsi(windowName ? windowName : "").c_str(), style, rect, parent,
                         id);
}

HRESULT CWebBrowser::InvokeByDispid(DISPID dispid, WORD kind, DISPPARAMS* params, VARIANT* result) {
    IUnknown* control = GetControlUnknown();
    if (!control) return E_FAIL;
    ComPtr<IDispatch> automation;
    HRESULT hr = control->QueryInterface(IID_IDispatch, automation.PutVoid());
    if (FAILED(hr)) return hr;
    // Invoke needs a DISPPARAMS even for a call without arguments, so a null `params` becomes an
    // empty one.
    DISPPARAMS none{};
    return automation->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, kind, params ? params : &none, result,
                              nullptr, nullptr);
}

void CWebBrowser::Navigate(const char* url, VARIANT* flags, VARIANT* targetFrame, VARIANT* postData,
                           VARIANT* headers) {
    // Arguments go last first; absent optional ones are "missing" parameters.
    VARIANT arguments[5];
    // In reverse order of the parameters, as Invoke expects: headers land in arguments[0] and the
    // address, the first parameter, in arguments[4].
    VARIANT* optional[4] = {headers, postData, targetFrame, flags};
    for (int i = 0; i < 4; ++i) {
        VariantInit(&arguments[i]);
        if (optional[i]) {
            arguments[i].vt = VT_VARIANT | VT_BYREF;
            arguments[i].pvarVal = optional[i];
        } else {
            arguments[i].vt = VT_ERROR;
            arguments[i].scode = DISP_E_PARAMNOTFOUND;
        }
    }
    // Held in a local so that the string outlives the Invoke call that reads it.
    Bstr address = Bstr::FromAnsi(url);
    VariantInit(&arguments[4]);
    arguments[4].vt = VT_BSTR;
    arguments[4].bstrVal = address.Get();
    DISPPARAMS params{arguments, nullptr, 5, 0};
    InvokeByDispid(kNavigate, DISPATCH_METHOD, &params, nullptr);
}

IDispatch* CWebBrowser::get_Document() {
    Variant result;
    if (FAILED(InvokeByDispid(kDocument, DISPATCH_PROPERTYGET, nullptr, &result)) || result.vt != VT_DISPATCH)
        return nullptr;
    IDispatch* document = result.pdispVal;
    // This reference belongs to the caller, who must release it; a null document is passed on as
    // null.
    if (document) document->AddRef();
    return document;
}

void CWebBrowser::PutLong(DISPID dispid, VARTYPE type, long value) {
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = type;
    // VARIANT_TRUE is -1, not 1, so a BOOL is translated instead of being stored as it is.
    if (type == VT_BOOL)
        argument.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    else
        argument.lVal = value;
    // A property put must name its value argument DISPID_PROPERTYPUT; this is the one named
    // argument counted in `params`.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&argument, &named, 1, 1};
    InvokeByDispid(dispid, DISPATCH_PROPERTYPUT, &params, nullptr);
}

void CWebBrowser::put_Width(long width) { PutLong(kWidth, VT_I4, width); }
void CWebBrowser::put_Height(long height) { PutLong(kHeight, VT_I4, height); }
void CWebBrowser::put_Silent(BOOL silent) { PutLong(kSilent, VT_BOOL, silent); }

CWebBrowserEx::~CWebBrowserEx() {
    // The controller lets go while the control is still there; only then is the control closed.
    DetachController();
    CloseControl();
}

// Needs a created control: without one, or without its IWebBrowser2, it returns FALSE and leaves
// the controller untouched. The flags are cleared before the browser is connected.
BOOL CWebBrowserEx::AttachController(BOOL keepScrollBars) {
    IUnknown* control = GetControlUnknown();
    if (!control) return FALSE;
    ComPtr<IWebBrowser2> browser;
    if (FAILED(control->QueryInterface(IID_IWebBrowser2, browser.PutVoid())) || !browser) return FALSE;
    controller_->ClearBorderFlag();
    if (!keepScrollBars) controller_->ClearScrollFlag();
    controller_->ConnectBrowser(browser.Get());
    return TRUE;
}
