#pragma once
// The UI policy of every document the browser control loads: no context
// menu, no scroll bars, no 3-D border, and window.external for documents
// that may have it. It listens to the control's NavigateComplete2 to
// install itself as the UI handler of each new document, frames included.
#include <windows.h>
#include <exdisp.h>
#include <mshtmhst.h>

#include <atomic>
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

// Every document of the control holds its handler with a reference of its
// own and may let go of it late: after the host has gone (the launcher's
// closes while the game session runs on in the same process), as late as
// OLE's shutdown. So the controller and its restricted handler are counted
// COM objects: made with one reference, their owner's, ended by the last
// Release. When the owner goes (ForgetOwner) they keep answering, as for a
// document without an external object, until the documents let go.
class CWebUIController : public IDispatch, public DocHostPolicy {
public:
    // A new controller with one reference, the caller's.
    static CWebUIController* Make() { return new CWebUIController(); }
    CWebUIController(const CWebUIController&) = delete;
    CWebUIController& operator=(const CWebUIController&) = delete;

    // Connects the event sink to `browser` (null: disconnects only).
    HRESULT ConnectBrowser(IWebBrowser2* browser);
    // What window.external is for trusted documents. The controller holds a
    // reference, and so does every page GetExternal hands it to: the page
    // engine may let go of it late, as late as OLE's shutdown.
    void SetExternal(IDispatch* external);
    // The owner goes: no more events, no external object, no browser held,
    // no document trusted. Documents that still hold a handler get the
    // policy without window.external until they let go.
    void ForgetOwner();
    void ClearBorderFlag();
    void ClearScrollFlag();
    BOOL BorderFlag() const override { return border_; }
    BOOL ScrollFlag() const override { return scroll_; }
    bool Connected() const { return cookie_ != 0; }
    // Which documents may use window.external; until it is set, none.
    void SetTrust(ExternalTrust trust) { trust_ = std::move(trust); }
    // Documents from the host of `url` may use window.external too.
    void TrustAddress(const std::string& url) { trust_.TrustHostOf(url); }
    void TrustAddress(const std::wstring& url) { trust_.TrustHostOf(url); }
    // Documents from `host` and its subdomains may use window.external too.
    void TrustDomain(const std::string& host) { trust_.TrustDomain(host); }
    // The handler a document from `url` (as the browser gives it) gets:
    // this object, or one that answers like this object but has no
    // external object.
    IDocHostUIHandler* HandlerFor(const std::wstring& url);
    // Whether a document from `url` gets window.external.
    bool Trusts(const std::wstring& url) const { return trust_.Allows(url); }

    // IUnknown, shared by both interfaces; the last Release deletes.
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++references_); }
    STDMETHODIMP_(ULONG) Release() override;

    // IDispatch: the DWebBrowserEvents2 sink.
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                        UINT*) override;

    // S_OK in any case: the object, or null when there is none. (E_NOTIMPL
    // would let the engine give the page its own default window.external.)
    STDMETHODIMP GetExternal(IDispatch** external) override;

private:
    class RestrictedHandler;
    CWebUIController();
    ~CWebUIController() override;
    void InstallOn(IDispatch* frame, const std::wstring& url);

    std::atomic<long> references_{1};
    IWebBrowser2* browser_ = nullptr;
    IDispatch* external_ = nullptr;
    DWORD cookie_ = 0;
    BOOL border_ = TRUE;
    BOOL scroll_ = TRUE;
    ExternalTrust trust_;
    RestrictedHandler* restricted_ = nullptr;  // one reference, this object's
};

// The owner's reference to its controller: ForgetOwner, then Release.
class ControllerReference {
public:
    ControllerReference() : controller_(CWebUIController::Make()) {}
    ~ControllerReference() {
        controller_->ForgetOwner();
        controller_->Release();
    }
    ControllerReference(const ControllerReference&) = delete;
    ControllerReference& operator=(const ControllerReference&) = delete;
    CWebUIController& operator*() const { return *controller_; }
    CWebUIController* operator->() const { return controller_; }

private:
    CWebUIController* controller_;
};
