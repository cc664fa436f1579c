#pragma once
// An owner's sink for the events of a control: an IDispatch that calls the
// handler registered for each DISPID, connected to the control's
// connection point for one event interface.
#include <windows.h>
#include <ocidl.h>

#include <functional>
#include <unordered_map>

#include "platform/com_ptr.h"

class EventSink : public IDispatch {
public:
    using Handler = std::function<void(DISPPARAMS* params)>;

    explicit EventSink(REFIID events) : events_(events) {}
    virtual ~EventSink() { Disconnect(); }
    EventSink(const EventSink&) = delete;
    EventSink& operator=(const EventSink&) = delete;

    void On(DISPID dispid, Handler handler) { handlers_[dispid] = std::move(handler); }

    // Advises the control's connection point; a previous connection ends first.
    HRESULT Connect(IUnknown* control);
    void Disconnect();
    bool Connected() const { return cookie_ != 0; }

    // IUnknown: the count is kept for the control; the owner holds the sink.
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++references_); }
    STDMETHODIMP_(ULONG) Release() override { return ULONG(--references_); }

    // IDispatch
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                        UINT*) override;

private:
    IID events_;
    long references_ = 0;
    ComPtr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
    std::unordered_map<DISPID, Handler> handlers_;
};
