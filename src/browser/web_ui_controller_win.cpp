/*
 * Gives each document the browser control finishes navigating to a UI handler, and answers that
 * document's questions about host flags and window.external. ConnectBrowser subscribes to the
 * control's events; Invoke picks out NavigateComplete2 and passes the frame and its URL to
 * InstallOn, which hands the document either the controller or its restricted handler, as the
 * trust list decides. Both are reference counted, since documents may hold them after the owner
 * has gone. Trust has to be set before navigating, because the handler is chosen when the
 * navigation completes.
 */
#include "browser/web_ui_controller_win.h"

#include <exdispid.h>
#include <mshtml.h>

#include "platform/com_ptr.h"
#include "platform/com_types_win.h"
#include "platform/connection_point_win.h"

namespace {
// DOCHOSTUIFLAG_DIALOG | NO3DBORDER | SCROLL_NO | THEME | USE_WINDOWLESS_SELECTCONTROL
constexpr DWORD kHostFlags = 0x0804000D;
}  // namespace

// The handler of documents that may not have the external object: the
// controller's policy, and no window.external at all. It keeps its own copy
// of the flags, so it needs nothing of the controller while documents hold it.
class CWebUIController::RestrictedHandler : public DocHostPolicy {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDocHostUIHandler) return E_NOINTERFACE;
        *object = static_cast<IDocHostUIHandler*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++references_); }
    STDMETHODIMP_(ULONG) Release() override {
        // The count is kept in a local because the member is gone once the object has deleted
        // itself.
        long count = --references_;
        if (count == 0) delete this;
        return ULONG(count);
    }
    STDMETHODIMP GetExternal(IDispatch** external) override {
        if (!external) return E_POINTER;
        *external = nullptr;
        return S_OK;
    }

    BOOL border = TRUE;
    BOOL scroll = TRUE;

protected:
    BOOL BorderFlag() const override { return border; }
    BOOL ScrollFlag() const override { return scroll; }

private:
    std::atomic<long> references_{1};
};

STDMETHODIMP DocHostPolicy::GetHostInfo(DOCHOSTUIINFO* info) {
    DWORD flags = kHostFlags;
    if (!BorderFlag()) flags |= DOCHOSTUIFLAG_NO3DBORDER;
    if (!ScrollFlag()) flags |= DOCHOSTUIFLAG_SCROLL_NO;
    info->cbSize = sizeof(DOCHOSTUIINFO);
    info->dwFlags = flags;
    info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    return S_OK;
}

CWebUIController::CWebUIController() : restricted_(new RestrictedHandler()) {}

CWebUIController::~CWebUIController() {
    // A connected browser holds a reference: it has let go by now.
    if (browser_) browser_->Release();
    if (external_) external_->Release();
    // Drops the controller's own reference only; a document still holding the restricted handler
    // keeps it alive.
    restricted_->Release();
}

STDMETHODIMP_(ULONG) CWebUIController::Release() {
    long count = --references_;
    if (count == 0) delete this;
    return ULONG(count);
}

// Disconnecting breaks a cycle: the control's connection point holds this sink while browser_
// holds the control. The owner must still have its own reference during the call, since Unadvise
// gives one up.
void CWebUIController::ForgetOwner() {
    ConnectBrowser(nullptr);
    SetExternal(nullptr);
    trust_ = ExternalTrust("");  // from now on no document is trusted
}

// The restricted handler answers from its own copy, so the flag is written in both places.
void CWebUIController::ClearBorderFlag() {
    border_ = FALSE;
    restricted_->border = FALSE;
}

void CWebUIController::ClearScrollFlag() {
    scroll_ = FALSE;
    restricted_->scroll = FALSE;
}

void CWebUIController::SetExternal(IDispatch* external) {
    // Taking the new reference first keeps the object alive when the same one is set again and
    // external_ held its last reference.
    if (external) external->AddRef();
    if (external_) external_->Release();
    external_ = external;
}

STDMETHODIMP CWebUIController::QueryInterface(REFIID iid, void** object) {
    *object = nullptr;
    // Both bases bring an IUnknown, so IUnknown is served by one fixed cast: COM compares that
    // pointer to tell whether two interfaces belong to one object. The event interface is a
    // dispinterface, so the IDispatch pointer serves it.
    if (iid == DIID_DWebBrowserEvents2 || iid == IID_IDispatch)
        *object = static_cast<IDispatch*>(this);
    else if (iid == IID_IDocHostUIHandler || iid == IID_IUnknown)
        *object = static_cast<IDocHostUIHandler*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP CWebUIController::GetExternal(IDispatch** external) {
    if (!external) return E_POINTER;
    // The page releases what it is given.
    if (external_) external_->AddRef();
    *external = external_;
    return S_OK;
}

// The pointer comes without an added reference; whoever keeps it must call AddRef.
IDocHostUIHandler* CWebUIController::HandlerFor(const std::wstring& url) {
    if (trust_.Allows(url)) return static_cast<IDocHostUIHandler*>(this);
    return restricted_;
}

STDMETHODIMP CWebUIController::Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                      UINT*) {
    if (!params) return E_INVALIDARG;
    if (dispid != DISPID_NAVIGATECOMPLETE2) return S_OK;
    // Arguments arrive last first: rgvarg[1] is the frame, rgvarg[0] its URL.
    if (params->cArgs < 2 || params->rgvarg[1].vt != VT_DISPATCH) return E_INVALIDARG;
    // A missing URL becomes an empty string, so the document still gets a handler.
    BSTR url = BstrOf(&params->rgvarg[0]);
    InstallOn(params->rgvarg[1].pdispVal, url ? std::wstring(url, SysStringLen(url)) : std::wstring());
    return S_OK;
}

void CWebUIController::InstallOn(IDispatch* frame, const std::wstring& url) {
    if (!frame) return;
    ComPtr<IWebBrowser2> browser;
    if (FAILED(frame->QueryInterface(IID_IWebBrowser2, browser.PutVoid())) || !browser) return;
    ComPtr<IDispatch> document;
    if (FAILED(browser->get_Document(document.Put())) || !document) return;
    ComPtr<ICustomDoc> custom;
    if (FAILED(document->QueryInterface(__uuidof(ICustomDoc), custom.PutVoid())) || !custom) return;
    // The choice holds for this document: a later change of trust does not replace a handler
    // already installed.
    custom->SetUIHandler(HandlerFor(url));
}

HRESULT CWebUIController::ConnectBrowser(IWebBrowser2* browser) {
    if (browser_) {
        ComPtr<IConnectionPoint> point;
        // Must run while browser_ is still the old control, as the cookie means something only to
        // the connection point that issued it.
        if (SUCCEEDED(FindConnectionPoint(browser_, DIID_DWebBrowserEvents2, point))) point->Unadvise(cookie_);
        cookie_ = 0;
        browser_->Release();
    }
    browser_ = browser;
    if (!browser_) return S_OK;
    browser_->AddRef();
    ComPtr<IConnectionPoint> point;
    // On failure browser_ stays held and cookie_ stays 0, so Connected() answers false.
    HRESULT result = FindConnectionPoint(browser_, DIID_DWebBrowserEvents2, point);
    if (FAILED(result)) return result;
    return point->Advise(static_cast<IDispatch*>(this), &cookie_);
}
