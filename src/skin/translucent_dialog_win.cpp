#include "skin/translucent_dialog_win.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "skin/layered_api_win.h"
#include "skin/layered_geometry.h"

namespace {
ScreenRect ToScreenRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

constexpr UINT kEndMadeAhead = WM_APP + 0x50;  // posted to a dialog made ahead

INT_PTR CALLBACK EndWhenTold(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == kEndMadeAhead) DestroyWindow(dialog);
    return FALSE;
}

constexpr UINT kMakeControls = WM_APP + 0x51;  // posted to itself: after the show
constexpr UINT kRaiseControls = WM_APP + 0x52;  // posted to itself: after the picture's own rise

RECT WorkArea() {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}
}  // namespace

// ---------------------------------------------------------------------------
// Dialogs made ahead

void MakeDialogAhead(UINT templateId) {
    // The dialog lives until the thread's message loop reaches the posted message; if posting
    // fails nothing would end it, so it is destroyed at once.
    HWND made = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), nullptr, &EndWhenTold, 0);
    if (made && !PostMessageW(made, kEndMadeAhead, 0, 0)) DestroyWindow(made);
}

// ---------------------------------------------------------------------------
// Widget

CTranslucentWnd::CTranslucentWnd() {
    OnMessage(WM_SHOWWINDOW, [this](WPARAM show, LPARAM) {
        visible_ = show != FALSE;
        return Default();
    });
    // SetWindowLongPtr can switch WS_VISIBLE without a WM_SHOWWINDOW, so visible_ is taken from
    // the new style as well.
    OnMessage(WM_STYLECHANGED, [this](WPARAM which, LPARAM lParam) {
        if (which == WPARAM(GWL_STYLE))
            visible_ = (reinterpret_cast<STYLESTRUCT*>(lParam)->styleNew & WS_VISIBLE) != 0;
        return Default();
    });
    OnMessage(WM_CREATE, [this](WPARAM, LPARAM lParam) {
        visible_ = (reinterpret_cast<CREATESTRUCTW*>(lParam)->style & WS_VISIBLE) != 0;
        return Default();
    });
}

// ---------------------------------------------------------------------------
// Control dialog

CStandardDialog::CStandardDialog(UINT templateId, COLORREF colourKey, Window* owner)
    : Dialog(templateId, owner), colourKey_(colourKey) {
    // The system paints the dialog's background with this brush; as it has the key colour,
    // everything no control covers turns see-through.
    OnMessage(WM_CTLCOLORDLG, [this](WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(background_.Get()); });
}

bool CStandardDialog::CreateAndShow(bool activate) {
    if (!activate) return CreateShownInactive();
    if (!Create()) return false;
    ShowWindow(Hwnd(), SW_SHOW);
    return true;
}

void CStandardDialog::SetStartUrl(const char* text) {
    std::strncpy(startText_, text ? text : "", sizeof startText_ - 1);
    startText_[sizeof startText_ - 1] = '\0';
}

BOOL CStandardDialog::OnInitDialog() {
    Dialog::OnInitDialog();
    background_.Reset(CreateSolidBrush(colourKey_));
    BOOL defaultFocus = OnInitControls();
    if (!Hwnd()) return defaultFocus;  // the controls closed it
    SetWindowLongPtrW(Hwnd(), GWL_EXSTYLE, GetWindowLongPtrW(Hwnd(), GWL_EXSTYLE) | WS_EX_LAYERED);
    // Every pixel of the key colour is see-through and lets clicks pass.
    CallSetLayeredWindowAttributes(Hwnd(), colourKey_, 255, LWA_COLORKEY);
    if (hasInitialPlace_)
        SetWindowPos(Hwnd(), nullptr, initialPlace_.left, initialPlace_.top, initialPlace_.right - initialPlace_.left,
                     initialPlace_.bottom - initialPlace_.top, SWP_NOZORDER | SWP_NOACTIVATE);
    return defaultFocus;
}

void CStandardDialog::CloseParent() {
    if (HWND parent = GetParent(Hwnd())) SendMessageW(parent, WM_CLOSE, 0, 0);
}

void CStandardDialog::OnOK() {
    CloseParent();
    Dialog::OnOK();
}

void CStandardDialog::OnCancel() {
    CloseParent();
    Dialog::OnCancel();
}

// ---------------------------------------------------------------------------
// Translucent dialog

CTranslucentDialog::CTranslucentDialog(UINT templateId, Gdiplus::Bitmap* background, Window* parent)
    : Dialog(templateId, parent), background_(background) {
    OnMessage(WM_ERASEBKGND, [](WPARAM, LPARAM) { return LRESULT(TRUE); });
    OnMessage(WM_MOVE, [this](WPARAM, LPARAM lParam) {
        LRESULT result = Default();
        // The companion follows; it never moves by itself.
        if (controlDialog_ && controlDialog_->Hwnd())
            SetWindowPos(controlDialog_->Hwnd(), nullptr, short(LOWORD(lParam)), short(HIWORD(lParam)), 0, 0,
                         SWP_NOZORDER | SWP_NOSIZE);
        return result;
    });
    OnMessage(WM_CREATE, [this](WPARAM, LPARAM lParam) { return OnCreate(lParam); });
    OnMessage(WM_LBUTTONDOWN, [this](WPARAM, LPARAM) {
        // The system's move loop, as if the caption were dragged.
        if (draggable_) Send(WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
        return Default();
    });
    OnMessage(WM_MOVING, [this](WPARAM, LPARAM lParam) { return OnMoving(lParam); });
    // Whenever the picture comes up in the window order (activated by a
    // click or a drag, Alt+Tab, a restore), its control dialog goes back
    // above it: an X display keeps an owned window above its owner only in
    // Wine's own window order, not on the screen.
    OnMessage(WM_ACTIVATE, [this](WPARAM wParam, LPARAM) {
        LRESULT result = Default();
        if (LOWORD(wParam) != WA_INACTIVE) PostMessageW(Hwnd(), kRaiseControls, 0, 0);
        return result;
    });
    OnMessage(WM_WINDOWPOSCHANGED, [this](WPARAM, LPARAM lParam) {
        LRESULT result = Default();
        const auto* place = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!(place->flags & SWP_NOZORDER) || (place->flags & SWP_SHOWWINDOW)) PostMessageW(Hwnd(), kRaiseControls, 0, 0);
        return result;
    });
    // Posted: the display raises an activated picture after its activation.
    OnMessage(kRaiseControls, [this](WPARAM, LPARAM) {
        RaiseControls();
        return LRESULT(0);
    });
    OnMessage(kMakeControls, [this](WPARAM, LPARAM) {
        MakeControls();
        return LRESULT(0);
    });
}

CTranslucentDialog::~CTranslucentDialog() {
    controlDialog_.reset();
    background_.reset();
}

LRESULT CTranslucentDialog::OnCreate(LPARAM lParam) {
    const auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    int x = create->x, y = create->y;
    // A background still being written is not touched: its size was given.
    int cx = backgroundReady_ ? int(pendingSize_.cx) : int(background_->GetWidth());
    int cy = backgroundReady_ ? int(pendingSize_.cy) : int(background_->GetHeight());
    if (centreOnCreate_) {
        RECT adjusted{0, 0, cx, cy};
        AdjustWindowRect(&adjusted, DWORD(GetWindowLongPtrW(Hwnd(), GWL_STYLE)), FALSE);
        ScreenPoint corner = CentreInWorkArea(adjusted.right - adjusted.left, adjusted.bottom - adjusted.top,
                                              ToScreenRect(WorkArea()));
        x = corner.x;
        y = corner.y;
    }
    if (Default() == -1) return -1;

    if (!controlsAfterShowing_) {
        controlDialog_.reset(MakeControlDialog());
        if (controlDialog_) {
            controlDialog_->SetInitialPlace(RECT{x, y, x + cx, y + cy});
            controlDialog_->CreateAndShow();
        }
    }
    LONG_PTR style = GetWindowLongPtrW(Hwnd(), GWL_STYLE);
    SetWindowLongPtrW(Hwnd(), GWL_STYLE, (style & ~LONG_PTR(WS_CAPTION)) | WS_POPUP);
    // With the caption gone, the window takes exactly the picture's size. This move also raises
    // WM_MOVE, whose handler places the control dialog, so the call after it sets only the size.
    MoveWindow(Hwnd(), x, y, cx, cy, TRUE);
    if (controlDialog_ && controlDialog_->Hwnd())
        SetWindowPos(controlDialog_->Hwnd(), nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOMOVE);
    return 0;
}

// The system moves the window to whatever the rectangle holds on return, so the limited place is
// written back into it during each step of the drag.
LRESULT CTranslucentDialog::OnMoving(LPARAM lParam) {
    LRESULT result = Default();
    auto* proposed = reinterpret_cast<RECT*>(lParam);
    ScreenRect kept = KeepInWorkArea(ToScreenRect(*proposed), ToScreenRect(WorkArea()));
    *proposed = RECT{kept.left, kept.top, kept.right, kept.bottom};
    return result;
}

BOOL CTranslucentDialog::OnInitDialog() {
    Dialog::OnInitDialog();
    // std::exchange empties backgroundReady_ before the call, so the wait runs once. The rendering
    // below reads background_ and so has to come after it; if the callback reports failure, the
    // dialog is destroyed before anything is drawn.
    if (backgroundReady_ && !std::exchange(backgroundReady_, nullptr)()) {
        DestroyWindow();
        return FALSE;
    }
    // Full constant alpha with AC_SRC_ALPHA leaves transparency to the pixels alone. It is set
    // before OnInitWidgets because a widget change there can already render.
    blend_ = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    OnInitWidgets();
    RenderLayered();
    // Messages posted now are handled once whoever made this dialog has shown it.
    if (controlsAfterShowing_) PostMessageW(Hwnd(), kMakeControls, 0, 0);
    // No focus given here: the picture has no control to take it, and
    // focusing the hidden dialog would activate it before it shows, while
    // the player still sees nothing. The show activates and focuses it.
    return FALSE;
}

void CTranslucentDialog::MakeControls() {
    if (controlDialog_) return;
    controlDialog_.reset(MakeControlDialog());
    if (controlDialog_) {
        RECT place;
        GetWindowRect(Hwnd(), &place);
        controlDialog_->SetInitialPlace(place);
        // The picture is the one to be active (below). Activated, the
        // control dialog would take that from it, and activating the
        // picture again afterwards raises it above its own control dialog
        // on an X display (Wine keeps the owned window above only in its
        // own window order): every control hidden under the picture until
        // RaiseControls puts them back.
        controlDialog_->CreateAndShow(false);
    }
    // Shown without activation (SetControlsAfterShowing): activated now,
    // as a shown dialog would have been. Its activation raises the
    // control dialog again (WM_ACTIVATE).
    if (Hwnd() && IsWindowVisible(Hwnd())) SetForegroundWindow(Hwnd());
    if (onShown_) std::exchange(onShown_, nullptr)();
}

void CTranslucentDialog::RaiseControls() {
    if (!controlDialog_ || !controlDialog_->Hwnd() || !IsWindowVisible(controlDialog_->Hwnd())) return;
    // Raised, not activated: the activation stays where the player put it.
    // Already first in Wine's own order, a raise would change nothing and
    // reach no display: put under the picture first, it is raised for real.
    const UINT flags = SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOOWNERZORDER;
    SetWindowPos(controlDialog_->Hwnd(), Hwnd(), 0, 0, 0, 0, flags);
    SetWindowPos(controlDialog_->Hwnd(), HWND_TOP, 0, 0, 0, 0, flags);
}

// The pointer is stored without ownership, so a widget has to be removed before it is destroyed.
// Drawing follows the order of adding: later widgets lie on top.
void CTranslucentDialog::AddWidget(CTranslucentWnd* widget) {
    widget->SetRenderListener(this);
    widgets_.push_back(widget);
}

void CTranslucentDialog::RemoveWidget(CTranslucentWnd* widget) {
    widget->SetRenderListener(nullptr);
    auto found = std::find(widgets_.begin(), widgets_.end(), widget);
    if (found != widgets_.end()) widgets_.erase(found);
}

// Pairs do not nest: a second begin renders and closes the first, and one end then closes the
// second.
void CTranslucentDialog::BeginDeferredRender() {
    EndDeferredRender();
    deferred_ = true;
}

void CTranslucentDialog::EndDeferredRender() {
    if (!deferred_) return;
    // deferred_ stays true during this render, so a widget that reports a change while being drawn
    // does not start another.
    RenderLayered();
    deferred_ = false;
}

void CTranslucentDialog::OnWidgetChanged(CTranslucentWnd*) {
    if (!deferred_) RenderLayered();
}

void CTranslucentDialog::RenderLayered() {
    int w = int(background_->GetWidth()), h = int(background_->GetHeight());
    LONG_PTR exStyle = GetWindowLongPtrW(Hwnd(), GWL_EXSTYLE);
    if (!(exStyle & WS_EX_LAYERED)) SetWindowLongPtrW(Hwnd(), GWL_EXSTYLE, exStyle | WS_EX_LAYERED);

    HDC screen = GetDC(Hwnd());
    UniqueMemoryDc memory(CreateCompatibleDC(screen));
    RECT window;
    GetWindowRect(Hwnd(), &window);
    POINT destination{window.left, window.top};

    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = w;
    header.biHeight = h;  // bottom-up rows
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    header.biSizeImage = DWORD(DibStride(w)) * DWORD(h);
    void* bits = nullptr;
    UniqueGdiObject dib(
        CreateDIBSection(memory.Get(), reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0));
    if (dib && bits) {
        SelectedObject selected(memory.Get(), dib.Get());
        // The background's pixels, premultiplied as the system wants them,
        // copied straight into the section's memory: drawing them onto
        // nothing would give the same pixels, several times slower. The
        // section's rows run bottom-up.
        BYTE* lastRow = static_cast<BYTE*>(bits) + size_t(DibStride(w)) * size_t(h - 1);
        // lastRow is the picture's top row and the negative stride steps back through memory. At
        // 10 x 3 pixels a row takes 40 bytes, so the top row starts at byte 80 and the next ones
        // at 40 and 0.
        Gdiplus::BitmapData target{UINT(w), UINT(h), -DibStride(w), PixelFormat32bppPARGB, lastRow, 0};
        Gdiplus::Rect all(0, 0, w, h);
        // With ImageLockModeUserInputBuf GDI+ writes into target's memory, the section itself, and
        // a read-only lock means UnlockBits copies nothing back. If the lock fails, zeroes make
        // the surface fully transparent, with the widgets still drawn on it.
        if (background_->LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                                  PixelFormat32bppPARGB, &target) == Gdiplus::Ok)
            background_->UnlockBits(&target);
        else
            std::memset(bits, 0, size_t(DibStride(w)) * size_t(h));
        if (std::any_of(widgets_.begin(), widgets_.end(), [](CTranslucentWnd* widget) { return widget->IsVisible(); })) {
            // The canvas wraps the same memory, so widgets blend onto the background already
            // there; canvas and graphics end with this block, before the pixels are handed over.
            Gdiplus::Bitmap canvas(w, h, -DibStride(w), PixelFormat32bppPARGB, lastRow);
            Gdiplus::Graphics graphics(&canvas);
            graphics.SetSmoothingMode(Gdiplus::SmoothingModeNone);
            for (CTranslucentWnd* widget : widgets_)
                if (widget->IsVisible()) widget->DrawOn(graphics);
        }
        SIZE size{w, h};
        POINT origin{0, 0};
        // Sets place, size and pixels in one call; the position passed is the one just read, so
        // the window stays where it is.
        CallUpdateLayeredWindow(Hwnd(), screen, &destination, &size, memory.Get(), &origin, 0, &blend_, ULW_ALPHA);
    }
    memory.Reset();
    ReleaseDC(Hwnd(), screen);
}
