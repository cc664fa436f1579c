#pragma once
// Doubles of the browser's COM objects, for calling our sinks and page
// calls the way the control does (Wine has no HTML engine to do it).
#include <windows.h>
#include <exdisp.h>
#include <mshtml.h>
#include <mshtmhst.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

// Fires a browser event at every sink connected to the control, as the
// control does; the arguments come last first, as in DISPPARAMS.
void FireBrowserEvent(IUnknown* control, DISPID dispid, std::vector<VARIANT> argumentsLastFirst);

// An object answering a large interface through a table of slots: the
// IUnknown slots, the overridden ones, and E_NOTIMPL everywhere else.
// Only for the 64-bit tests, where any slot may share one stub function.
class StubObject {
    void** vtable_ = nullptr;  // first: the object's address is its COM pointer

public:
    explicit StubObject(std::vector<IID> identities);
    void Override(size_t slot, void* function) { table_[slot] = function; }
    IUnknown* Get() { return reinterpret_cast<IUnknown*>(this); }
    void* context = nullptr;  // for the overriding functions

private:
    static HRESULT STDMETHODCALLTYPE QueryInterface(StubObject* self, REFIID iid, void** object);
    static ULONG STDMETHODCALLTYPE AddRef(StubObject*) { return 2; }
    static ULONG STDMETHODCALLTYPE Release(StubObject*) { return 1; }

    std::array<void*, 200> table_;
    std::vector<IID> identities_;
};

// A document that records the UI handler the controller installs, and
// holds it as the engine's documents do: a reference of its own, taken by
// SetUIHandler, given back when it is replaced, dropped or the document goes.
class FakeCustomDoc : public ICustomDoc {
public:
    FakeCustomDoc() = default;
    FakeCustomDoc(const FakeCustomDoc&) = delete;
    FakeCustomDoc& operator=(const FakeCustomDoc&) = delete;
    virtual ~FakeCustomDoc() { Drop(); }
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP SetUIHandler(IDocHostUIHandler* handler) override {
        if (handler) handler->AddRef();
        Drop();
        installed = handler;
        ++installations;
        return S_OK;
    }
    // Lets go of the handler; what the handler's Release answered, or -1
    // when there was none.
    long Drop() {
        if (!installed) return -1;
        return long(std::exchange(installed, nullptr)->Release());
    }
    IDocHostUIHandler* installed = nullptr;
    int installations = 0;
};

// A frame's browser object (IWebBrowser2) whose document is `document`.
class FakeFrame {
public:
    explicit FakeFrame(FakeCustomDoc* document);
    IDispatch* Dispatch() { return reinterpret_cast<IDispatch*>(object_.Get()); }

private:
    StubObject object_;
};

// A frame's browser object (IWebBrowser2) whose document is any object,
// an HTML document double for instance.
class FakeDocumentFrame {
public:
    explicit FakeDocumentFrame(IDispatch* document);
    IDispatch* Dispatch() { return reinterpret_cast<IDispatch*>(object_.Get()); }

private:
    StubObject object_;
};

// A page's script object: records calls of the functions it defines.
class ScriptDouble : public IDispatch {
public:
    struct Call {
        std::string name;
        std::vector<std::wstring> arguments;  // in the script function's order
    };
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT*) override;
    std::vector<Call> calls;
};

// A document (IHTMLDocument2) whose script object is `script`.
class FakeHtmlDocument {
public:
    explicit FakeHtmlDocument(ScriptDouble* script);
    IDispatch* Dispatch() { return reinterpret_cast<IDispatch*>(object_.Get()); }

private:
    StubObject object_;
};
