#include "com_doubles.h"

#include <gtest/gtest.h>

#include <exdisp.h>
#include <oleauto.h>

#include "platform/com_ptr.h"
#include "platform/connection_point_win.h"

namespace {
// Can stand in a slot of any signature because 64-bit Windows callers clean up the arguments
// themselves.
HRESULT STDMETHODCALLTYPE NotImplemented() { return E_NOTIMPL; }

// Slot numbers: IUnknown 0-2, IDispatch 3-6, then the interface's own.
constexpr size_t kWebBrowserGetDocument = 18;  // IWebBrowser's 12th member
constexpr size_t kHtmlDocumentGetScript = 7;   // IHTMLDocument's only member

// The context goes back to the exact type the constructor stored before it is converted to its
// interface. ICustomDoc is not an IDispatch, so a caller may use only the IUnknown slots of the
// result and must query for ICustomDoc: slot 3 here is SetUIHandler.
HRESULT STDMETHODCALLTYPE GetDocument(StubObject* self, IDispatch** document) {
    *document = reinterpret_cast<IDispatch*>(static_cast<ICustomDoc*>(static_cast<FakeCustomDoc*>(self->context)));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE GetAnyDocument(StubObject* self, IDispatch** document) {
    *document = static_cast<IDispatch*>(self->context);
    // This document may be truly counted, and the caller releases what it gets.
    if (*document) (*document)->AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE GetScript(StubObject* self, IDispatch** script) {
    *script = static_cast<ScriptDouble*>(self->context);
    return S_OK;
}

const wchar_t* const kFunctions[] = {L"clientCallJs", L"isReady", L"throws"};
}  // namespace

StubObject::StubObject(std::vector<IID> identities) : identities_(std::move(identities)) {
    // Points into this very object, so a stub has to stay where it was built: a copy would still
    // use the source's table.
    vtable_ = table_.data();
    // Filled first, since the IUnknown slots below overwrite their stubs.
    table_.fill(reinterpret_cast<void*>(&NotImplemented));
    table_[0] = reinterpret_cast<void*>(&QueryInterface);
    table_[1] = reinterpret_cast<void*>(&AddRef);
    table_[2] = reinterpret_cast<void*>(&Release);
}

HRESULT STDMETHODCALLTYPE StubObject::QueryInterface(StubObject* self, REFIID iid, void** object) {
    *object = nullptr;
    for (const IID& identity : self->identities_)
        if (iid == identity) {
            *object = self;
            return S_OK;
        }
    return E_NOINTERFACE;
}

STDMETHODIMP FakeCustomDoc::QueryInterface(REFIID iid, void** object) {
    *object = nullptr;
    if (iid != IID_IUnknown && iid != __uuidof(ICustomDoc)) return E_NOINTERFACE;
    *object = static_cast<ICustomDoc*>(this);
    return S_OK;
}

FakeFrame::FakeFrame(FakeCustomDoc* document)
    : object_({IID_IUnknown, IID_IDispatch, IID_IWebBrowser, IID_IWebBrowserApp, IID_IWebBrowser2}) {
    object_.context = document;
    object_.Override(kWebBrowserGetDocument, reinterpret_cast<void*>(&GetDocument));
}

// One table serves the whole list, as each of these interfaces extends the one before it.
FakeDocumentFrame::FakeDocumentFrame(IDispatch* document)
    : object_({IID_IUnknown, IID_IDispatch, IID_IWebBrowser, IID_IWebBrowserApp, IID_IWebBrowser2}) {
    object_.context = document;
    object_.Override(kWebBrowserGetDocument, reinterpret_cast<void*>(&GetAnyDocument));
}

FakeHtmlDocument::FakeHtmlDocument(ScriptDouble* script)
    : object_({IID_IUnknown, IID_IDispatch, IID_IHTMLDocument, IID_IHTMLDocument2}) {
    object_.context = script;
    object_.Override(kHtmlDocumentGetScript, reinterpret_cast<void*>(&GetScript));
}

STDMETHODIMP ScriptDouble::QueryInterface(REFIID iid, void** object) {
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDispatch) return E_NOINTERFACE;
    *object = static_cast<IDispatch*>(this);
    return S_OK;
}

STDMETHODIMP ScriptDouble::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (count != 1) return E_INVALIDARG;
    for (DISPID id = 0; id < DISPID(std::size(kFunctions)); ++id)
        if (std::wstring(names[0]) == kFunctions[id]) {
            // The position plus one, so "isReady" gets 2; Invoke subtracts the one again.
            ids[0] = id + 1;
            return S_OK;
        }
    return DISP_E_UNKNOWNNAME;
}

STDMETHODIMP ScriptDouble::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                  UINT*) {
    if (id < 1 || id > DISPID(std::size(kFunctions))) return DISP_E_MEMBERNOTFOUND;
    Call call;
    std::wstring name = kFunctions[id - 1];
    call.name.assign(name.begin(), name.end());
    // COM passes arguments last first, so counting down records f(a, b) as a, b; with no arguments
    // the loop is skipped.
    for (UINT i = params->cArgs; i-- > 0;)
        call.arguments.push_back(params->rgvarg[i].vt == VT_BSTR ? params->rgvarg[i].bstrVal : L"<not a string>");
    // Recorded before the failure below, so a test sees the call of "throws" too.
    calls.push_back(call);
    if (call.name == "throws") return DISP_E_EXCEPTION;
    if (result) {
        result->vt = VT_BSTR;
        result->bstrVal = SysAllocString(L"answered");
    }
    return S_OK;
}

namespace {
// Whether a connection point's enumerators hand out a reference of their
// own with each sink, as COM asks of them. Wine's do not (measured:
// releasing what one handed out ended a counted sink while it was still
// connected). Asked of the first sink by two enumerators, the first answer
// held: the count rises only if Next adds a reference. What was taken is
// given back.
bool NextAddsAReference(IConnectionPoint* point) {
    ComPtr<IEnumConnections> one, another;
    if (FAILED(point->EnumConnections(one.Put())) || FAILED(point->EnumConnections(another.Put()))) return false;
    CONNECTDATA first, again;
    if (one->Next(1, &first, nullptr) != S_OK) return false;
    // AddRef's answer is how the count is read. For a sink at 1, a Next that adds gives 3 here and
    // 4 below; one that does not gives 2 both times.
    ULONG before = first.pUnk->AddRef();
    first.pUnk->Release();
    bool adds = false;
    if (another->Next(1, &again, nullptr) == S_OK) {
        ULONG after = again.pUnk->AddRef();
        again.pUnk->Release();
        adds = after > before;
        if (adds) again.pUnk->Release();
    }
    if (adds) first.pUnk->Release();
    return adds;
}
}  // namespace

void FireBrowserEvent(IUnknown* control, DISPID dispid, std::vector<VARIANT> argumentsLastFirst) {
    ComPtr<IConnectionPoint> point;
    ASSERT_TRUE(SUCCEEDED(FindConnectionPoint(control, DIID_DWebBrowserEvents2, point)));
    const bool handedOutWithAReference = NextAddsAReference(point.Get());
    ComPtr<IEnumConnections> connections;
    ASSERT_TRUE(SUCCEEDED(point->EnumConnections(connections.Put())));
    CONNECTDATA connection;
    while (connections->Next(1, &connection, nullptr) == S_OK) {
        ComPtr<IDispatch> sink;
        connection.pUnk->QueryInterface(IID_IDispatch, sink.PutVoid());
        // The sinks share one argument array, so what one writes through it the next one sees.
        DISPPARAMS params{argumentsLastFirst.data(), nullptr, UINT(argumentsLastFirst.size()), 0};
        if (sink) sink->Invoke(dispid, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
        if (handedOutWithAReference) connection.pUnk->Release();
    }
}
