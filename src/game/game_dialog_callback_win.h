#pragma once
// window.external of the game page and of the GM chat page: a
// small hand-written IDispatch whose four methods act on the application's
// game window.
#include <windows.h>
#include <oaidl.h>

#include <atomic>
#include <functional>

class CGameDialog;

// The base: IUnknown and IDispatch with a reference count that governs
// the object's life, as COM expects. Made with new and one reference, its
// owner's; the browser hands it to page script with a reference of its own,
// and the page engine may let go of that one late, as late as OLE's
// shutdown, after the owner window is gone. The last Release deletes it.
class ClientCall : public IDispatch {
public:
    ClientCall() = default;
    ClientCall(const ClientCall&) = delete;
    ClientCall& operator=(const ClientCall&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++references_); }
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

protected:
    virtual ~ClientCall() = default;  // only the count ends it

private:
    std::atomic<long> references_{1};
};

// The methods page script may call, by DISPID.
enum GameDispid : DISPID {
    kDispJsCallClient = 100,  // (command, text): a game-window command
    kDispGetGsName = 101,     // (name): the GM chat page names the GM
    kDispGetNewMsg = 102,     // (): the GM chat page has a new message
    kDispIs360Game = 103,     // (): relayout, once the window has been normal
};

class GameDialogCallback : public ClientCall {
public:
    // `findGameWindow` gives the application's game window, or null.
    explicit GameDialogCallback(std::function<CGameDialog*()> findGameWindow)
        : findGameWindow_(std::move(findGameWindow)) {}

    // The owner window goes: from now on the methods find no game window
    // (a page still holding the bridge reaches nothing).
    void ForgetGameWindow() { findGameWindow_ = nullptr; }

    // Names compare case-sensitively; an unknown name is E_NOTIMPL.
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* dispids) override;
    // The call flags are not looked at (a property read acts as a call);
    // nothing is returned to script.
    STDMETHODIMP Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                        UINT*) override;

private:
    HRESULT InvokeMethod(DISPID dispid, DISPPARAMS* params);

    std::function<CGameDialog*()> findGameWindow_;
};

// The owner window's reference to its bridge: when the owner goes, the
// bridge forgets the window and the reference is released; the bridge
// lives on as long as a page holds it.
class BridgeReference {
public:
    BridgeReference() = default;
    explicit BridgeReference(GameDialogCallback* made) : bridge_(made) {}  // takes over the first reference
    ~BridgeReference() { Reset(); }
    BridgeReference(const BridgeReference&) = delete;
    BridgeReference& operator=(const BridgeReference&) = delete;

    GameDialogCallback* Get() const { return bridge_; }
    explicit operator bool() const { return bridge_ != nullptr; }
    void Reset(GameDialogCallback* made = nullptr) {
        if (bridge_) {
            bridge_->ForgetGameWindow();
            bridge_->Release();
        }
        bridge_ = made;
    }

private:
    GameDialogCallback* bridge_ = nullptr;
};
