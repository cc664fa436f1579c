#pragma once
// The connection point of `source` for the event interface `events`.
#include <windows.h>
#include <ocidl.h>

#include "platform/com_ptr.h"

inline HRESULT FindConnectionPoint(IUnknown* source, REFIID events, ComPtr<IConnectionPoint>& point) {
    if (!source) return E_POINTER;
    ComPtr<IConnectionPointContainer> container;
    HRESULT result = source->QueryInterface(IID_IConnectionPointContainer, container.PutVoid());
    if (FAILED(result)) return result;
    return container->FindConnectionPoint(events, point.Put());
}
