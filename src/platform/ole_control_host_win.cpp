/*
 * Hosts an in-process COM control in a window of its own. CreateControl makes the window, creates
 * the control, gives it the Site and activates it in place; during activation the control calls
 * back into the Site for its window and rectangle. Size changes, from the host or the control,
 * meet in PlaceControl, which records the rectangle in controlRect_. CloseControl undoes the
 * activation and may run more than once, from WM_DESTROY and from the destructor.
 */
#include "platform/ole_control_host_win.h"

#include <oleidl.h>

namespace {
constexpr wchar_t kHostClass[] = L"ClientControlHost";

void RegisterHostClass() {
    WNDCLASSW windowClass{};
    // A class can be registered once per module, so later hosts find it here and return.
    if (GetClassInfoW(GetModuleHandleW(nullptr), kHostClass, &windowClass)) return;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kHostClass;
    RegisterClassW(&windowClass);
}
}  // namespace

// The container side of the control. It lives exactly as long as its host;
// the reference count is kept for the control's sake only.
class OleControlHost::Site : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame {
public:
    explicit Site(OleControlHost& host) : host_(host) {}
    virtual ~Site() = default;

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        *object = nullptr;
        // The three bases each contain IUnknown. COM identifies an object by its IUnknown pointer,
        // so that request must give the same base every time.
        if (iid == IID_IUnknown || iid == IID_IOleClientSite)
            *object = static_cast<IOleClientSite*>(this);
        else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite)
            *object = static_cast<IOleInPlaceSite*>(this);
        else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame)
            *object = static_cast<IOleInPlaceFrame*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++references_); }
    STDMETHODIMP_(ULONG) Release() override { return ULONG(--references_); }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP GetContainer(IOleContainer** container) override {
        *container = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow (for both the in-place site and the frame)
    STDMETHODIMP GetWindow(HWND* window) override {
        *window = host_.Hwnd();
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                  LPRECT clip, LPOLEINPLACEFRAMEINFO info) override {
        *frame = this;
        AddRef();
        *document = nullptr;
        *position = host_.controlRect_;
        GetClientRect(host_.Hwnd(), clip);
        info->fMDIApp = FALSE;
        info->hwndFrame = GetAncestor(host_.Hwnd(), GA_ROOT);
        info->haccel = nullptr;
        info->cAccelEntries = 0;
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override {
        // Dropping the active object stops PreTranslateMessage from sending keys to a deactivated
        // control.
        active_.Reset();
        return S_OK;
    }
    STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
    STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
    // The control asks for another rectangle (its Width or Height was set):
    // give it that place inside the host.
    STDMETHODIMP OnPosRectChange(LPCRECT rect) override {
        if (!rect) return E_INVALIDARG;
        // In an 800x600 host, a control asking for 400x300 gets that rectangle while the clip
        // stays 800x600. The next WM_SIZE makes it fill the host again.
        host_.PlaceControl(*rect);
        return S_OK;
    }

    // IOleInPlaceUIWindow and IOleInPlaceFrame
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR) override {
        active_.Reset();
        if (object) {
            // The caller keeps its own reference, so active_ needs one to release later. A null
            // object just clears the old one.
            object->AddRef();
            active_ = ComPtr<IOleInPlaceActiveObject>::Adopt(object);
        }
        return S_OK;
    }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    // S_FALSE says the frame used no accelerator, leaving the key to the control.
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

    IOleInPlaceActiveObject* ActiveObject() const { return active_.Get(); }

private:
    OleControlHost& host_;
    long references_ = 0;
    ComPtr<IOleInPlaceActiveObject> active_;
};

OleControlHost::OleControlHost() : site_(std::make_unique<Site>(*this)) {
    // This can fire while CreateEx is still running; with no control yet, PlaceControl just
    // records the rectangle.
    OnMessage(WM_SIZE, [this](WPARAM, LPARAM) {
        FitControl();
        return Default();
    });
    OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) {
        CloseControl();
        return Default();
    });
}

// Runs before the members are destroyed, so the Site is still there for the calls a closing
// control makes.
OleControlHost::~OleControlHost() { CloseControl(); }

bool OleControlHost::CreateControl(REFCLSID clsid, const wchar_t* name, DWORD style, const RECT& rect, HWND parent,
                                   UINT id) {
    RegisterHostClass();
    if (!CreateEx(0, kHostClass, name, style | WS_CLIPCHILDREN, rect, parent, id)) return false;
    ComPtr<IOleObject> control;
    // COM must already be initialised on this thread. On failure the empty host window goes too.
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject, control.PutVoid()))) {
        DestroyWindow();
        return false;
    }
    // The site must be set before DoVerb, because activation asks it for the window and the
    // placement.
    control->SetClientSite(site_.get());
    RECT client;
    GetClientRect(Hwnd(), &client);
    // GetWindowContext reads this during DoVerb, so it has to be filled in first.
    controlRect_ = client;
    if (FAILED(control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_.get(), 0, Hwnd(), &client))) {
        // control_ is still empty, so the WM_DESTROY handler would close nothing; the control is
        // closed here before its window goes.
        control->Close(OLECLOSE_NOSAVE);
        control->SetClientSite(nullptr);
        DestroyWindow();
        return false;
    }
    // Stored only after activation succeeds; until then a rectangle request from the control is
    // recorded but not passed back to it.
    control_ = control;
    return true;
}

void OleControlHost::FitControl() {
    RECT client;
    GetClientRect(Hwnd(), &client);
    PlaceControl(client);
}

void OleControlHost::PlaceControl(const RECT& rect) {
    // Remembered: the control asks for its place again whenever it makes a
    // new document window.
    controlRect_ = rect;
    if (!control_) return;
    RECT clip;
    GetClientRect(Hwnd(), &clip);
    if (auto inPlace = control_.As<IOleInPlaceObject>(IID_IOleInPlaceObject)) inPlace->SetObjectRects(&rect, &clip);
}

void OleControlHost::CloseControl() {
    if (!control_) return;
    // Taken out of the member first, so that a resize or second close arriving during shutdown
    // finds no control to act on.
    ComPtr<IOleObject> control = std::move(control_);
    if (auto inPlace = control.As<IOleInPlaceObject>(IID_IOleInPlaceObject)) inPlace->InPlaceDeactivate();
    control->Close(OLECLOSE_NOSAVE);
    // The site is detached last, since deactivating and closing may still call into it.
    control->SetClientSite(nullptr);
}

BOOL OleControlHost::PreTranslateMessage(MSG* message) {
    // Keys for the control's windows go through its accelerators first
    // (Tab between fields, Enter in forms, Ctrl+C and so on).
    bool keyboard = message->message >= WM_KEYFIRST && message->message <= WM_KEYLAST;
    IOleInPlaceActiveObject* active = site_->ActiveObject();
    // IsChild is false for the host window itself, so its own keys take the normal path, as do
    // keys before the control has announced an active object.
    if (!keyboard || !active || !Hwnd() || !IsChild(Hwnd(), message->hwnd)) return FALSE;
    // Only S_OK means the control used the key; S_FALSE or an error lets it be dispatched as
    // usual.
    return active->TranslateAccelerator(message) == S_OK;
}
