#pragma once
// The UI policy of every document the browser control loads: no context
// menu, no scroll bars, no 3-D border, and window.external for documents
// that may have it. It listens to the control's NavigateComplete2 to
// install itself as the UI handler of each new document, frames included.
#include <windows.h>
#include <exdisp.h>
#include <mshtmhst.h>

#include <memory>
#include <string>
#include <utility>

#include "browser/external_trust.h"

// What every document of the control is told: no context menu, the host
// flags, and the browser's own defaults for the rest. Whether there is a
// window.external object is left to the derived class.
class DocHostPolicy : public IDocHostUIHandler {
public:
    virtual ~DocHostPolicy() = default;

    STDMETHODIMP ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override { return S_OK; }
    STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* info) override;
    STDMETHODIMP ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                        IOleInPlaceUIWindow*) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP HideUI() override { return E_NOTIMPL; }
    STDMETHODIMP UpdateUI() override { return E_NOTIMPL; }
    STDMETHODIMP EnableModeless(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(LPMSG, const GUID*, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetOptionKeyPath(LPOLESTR*, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetDropTarget(IDropTarget*, IDropTarget**) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateUrl(DWORD, LPWSTR, LPWSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP FilterDataObject(IDataObject*, IDataObject**) override { return E_NOTIMPL; }

protected:
    // FALSE asks for no 3-D border, and no scroll bars, respectively.
    virtual BOOL BorderFlag() const = 0;
    virtual BOOL ScrollFlag() const = 0;
};

class CWebUIController : public IDispatch, public DocHostPolicy {
public:
    CWebUIController();
    ~CWebUIController() override;
    CWebUIController(const CWebUIController&) = delete;
    CWebUIController& operator=(const CWebUIController&) = delete;

    // Connects the event sink to `browser` (null: disconnects only).
    HRESULT ConnectBrowser(IWebBrowser2* browser);
    // What window.external is for trusted documents. The controller holds a
    // reference, and so does every page GetExternal hands it to: the page
    // engine may let go of it late, as late as OLE's shutdown.
    void SetExternal(IDispatch* external);
    void ClearBorderFlag() { border_ = FALSE; }
    void ClearScrollFlag() { scroll_ = FALSE; }
    BOOL BorderFlag() const override { return border_; }
    BOOL ScrollFlag() const override { return scroll_; }
    bool Connected() const { return cookie_ != 0; }
    // Which documents may use window.external; until it is set, those of the
    // login host alone.
    void SetTrust(ExternalTrust trust) { trust_ = std::move(trust); }
    // Documents from the host of `url` may use window.external too.
    void TrustAddress(const std::string& url) { trust_.TrustHostOf(url); }
    // Documents from `host` and its subdomains may use window.external too.
    void TrustDomain(const std::string& host) { trust_.TrustDomain(host); }
    // The handler a document from `url` gets: this object, or one that
    // answers like this object but has no external object.
    IDocHostUIHandler* HandlerFor(const std::string& url);

    // IUnknown, shared by both interfaces. The count does not govern the
    // lifetime: the object lives as long as its host.
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++references_); }
    STDMETHODIMP_(ULONG) Release() override { return ULONG(--references_); }

    // IDispatch: the DWebBrowserEvents2 sink.
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                        UINT*) override;

    STDMETHODIMP GetExternal(IDispatch** external) override;

private:
    class RestrictedHandler;
    void InstallOn(IDispatch* frame, const std::string& url);

    long references_ = 0;
    IWebBrowser2* browser_ = nullptr;
    IDispatch* external_ = nullptr;
    DWORD cookie_ = 0;
    BOOL border_ = TRUE;
    BOOL scroll_ = TRUE;
    ExternalTrust trust_;
    std::unique_ptr<RestrictedHandler> restricted_;
};
