/*
 * Ties the sink to one connection point and routes incoming events to handlers by DISPID. The
 * cookie from Advise is what Disconnect needs to end the connection, so the point is kept only
 * after Advise succeeds.
 */
#include "platform/event_sink_win.h"

#include "platform/connection_point_win.h"

HRESULT EventSink::Connect(IUnknown* control) {
    Disconnect();
    ComPtr<IConnectionPoint> point;
    HRESULT result = FindConnectionPoint(control, events_, point);
    if (FAILED(result)) return result;
    result = point->Advise(this, &cookie_);
    if (SUCCEEDED(result)) point_ = point;
    return result;
}

void EventSink::Disconnect() {
    if (point_ && cookie_) point_->Unadvise(cookie_);
    cookie_ = 0;
    point_.Reset();
}

STDMETHODIMP EventSink::QueryInterface(REFIID iid, void** object) {
    *object = nullptr;
    // The event interface is answered with the IDispatch pointer, since its events arrive through
    // Invoke.
    if (iid != IID_IUnknown && iid != IID_IDispatch && iid != events_) return E_NOINTERFACE;
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP EventSink::Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                               UINT*) {
    auto handler = handlers_.find(dispid);
    // Events without a handler still report success.
    if (handler != handlers_.end() && params) handler->second(params);
    return S_OK;
}
