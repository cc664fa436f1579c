#pragma once
// window.external of the game page and of the GM chat page: a
// small hand-written IDispatch whose four methods act on the application's
// game window.
#include <windows.h>
#include <oaidl.h>

#include <atomic>
#include <functional>

class CGameDialog;

// The base: IUnknown and IDispatch with a reference count that never
// deletes the object (its owner window keeps it for the program's life).
class ClientCall : public IDispatch {
public:
    virtual ~ClientCall() = default;

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++references_); }
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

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

    // Names compare case-sensitively; an unknown name is E_NOTIMPL.
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* dispids) override;
    // The call flags are not looked at (a property read acts as a call);
    // nothing is returned to script.
    STDMETHODIMP Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                        UINT*) override;

private:
    std::function<CGameDialog*()> findGameWindow_;
};
