#include "skin/skin_button_win.h"

#include <commctrl.h>

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/shell_open_win.h"
#include "platform/text.h"
#include "skin/caption_font_win.h"

namespace {

SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP info{};
    GetObject(bitmap, sizeof info, &info);
    return {info.bmWidth, info.bmHeight};
}

void FillFace(HDC dc, const RECT& r) { FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE)); }

void DrawCaption(HDC dc, const std::string& caption, RECT r, COLORREF colour) {
    SetTextColor(dc, colour);
    // Captions come from the settings and from web pages: an "&" is a
    // character of the name, not a mnemonic.
    DrawTextA(dc, caption.c_str(), int(caption.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace

CxSkinButton::CxSkinButton() : captionColour_(GetSysColor(COLOR_BTNTEXT)) {
    OnMessage(WM_ERASEBKGND, [](WPARAM, LPARAM) { return LRESULT(TRUE); });
    OnMessage(WM_LBUTTONDOWN, [this](WPARAM wParam, LPARAM lParam) {
        RelayToTip(WM_LBUTTONDOWN, wParam, lParam);
        // Hover tracking is cancelled for the length of the press; hover_ stays true if the cancel
        // fails, since WM_MOUSELEAVE is then still due to clear it.
        if (hover_) {
            TRACKMOUSEEVENT track{sizeof track, TME_CANCEL | TME_LEAVE, Hwnd(), 0};
            if (TrackMouseEvent(&track)) hover_ = false;
        }
        LRESULT result = Default();  // captures the mouse and pushes the button
        // Set after Default has captured the mouse, since the move and draw handlers use pressing_
        // only together with HasCapture.
        pressing_ = true;
        return result;
    });
    OnMessage(WM_LBUTTONUP, [this](WPARAM wParam, LPARAM lParam) {
        // The check changes before Default sends BN_CLICKED, so a parent that asks BM_GETCHECK in
        // its click handler reads the new state.
        if (kind_ != ButtonKind::kPush && IsUnderPoint(lParam)) ToggleCheck();
        RelayToTip(WM_LBUTTONUP, wParam, lParam);
        pressing_ = false;
        return Default();  // sends BN_CLICKED when released over the button
    });
    OnMessage(WM_MOUSEMOVE, [this](WPARAM wParam, LPARAM lParam) {
        RelayToTip(WM_MOUSEMOVE, wParam, lParam);
        if (pressing_ && HasCapture()) {
            // Moving off and back on swaps between the pressed and normal look.
            bool over = IsUnderPoint(lParam);
            bool pushed = (Send(BM_GETSTATE) & BST_PUSHED) != 0;
            if (over != pushed) {
                Send(BM_SETSTATE, over);
                Invalidate();
            }
        } else if (!hover_) {
            // TME_LEAVE yields one WM_MOUSELEAVE and then ends, so it is requested again on the
            // first move after hover_ was cleared.
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, Hwnd(), 0};
            if (TrackMouseEvent(&track)) {
                hover_ = true;
                Invalidate();
            }
        }
        return Default();
    });
    OnMessage(WM_LBUTTONDBLCLK, [this](WPARAM wParam, LPARAM lParam) {
        // A double click counts as a second press.
        return Send(WM_LBUTTONDOWN, wParam, lParam);
    });
    // Losing the focus in mid-press gives up the capture, so a later move or redraw no longer
    // treats the button as held.
    OnMessage(WM_KILLFOCUS, [this](WPARAM, LPARAM) {
        if (HasCapture()) {
            ReleaseCapture();
            pressing_ = false;
        }
        return Default();
    });
    OnMessage(kReflectedCommand, [this](WPARAM wParam, LPARAM) {
        if (HIWORD(wParam) != BN_CLICKED) return LRESULT(FALSE);
        if (HasCapture()) ReleaseCapture();
        pressing_ = false;
        if (!link_.empty()) OpenWithShell(link_.c_str());
        return LRESULT(FALSE);  // the parent gets the click as well
    });
    OnMessage(kReflectedDrawItem, [this](WPARAM, LPARAM lParam) {
        DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return LRESULT(TRUE);
    });
    OnMessage(WM_KEYDOWN, [this](WPARAM key, LPARAM) {
        // Space flips the check as the key goes down, while the button control sends its click
        // when the key comes up, so the click handler sees the new state.
        if (kind_ != ButtonKind::kPush && key == VK_SPACE) ToggleCheck();
        return Default();
    });
    OnMessage(WM_MOUSELEAVE, [this](WPARAM, LPARAM) {
        hover_ = false;
        Invalidate();
        return LRESULT(0);
    });
    OnMessage(kUncheckMessage, [this](WPARAM, LPARAM) {
        if (checked_) {
            checked_ = false;
            Invalidate();
        }
        return LRESULT(0);
    });
    // An owner-drawn button control keeps no check state, so checked_ holds it here and
    // BM_GETCHECK answers from it. A push button stays unchecked whatever is sent.
    OnMessage(BM_SETCHECK, [this](WPARAM check, LPARAM) {
        checked_ = check != 0 && kind_ != ButtonKind::kPush;
        if (checked_ && kind_ == ButtonKind::kRadio) {
            HWND parent = GetParent(Hwnd());
            // GetNextDlgGroupItem walks the group as a ring, so the loop ends on coming back to
            // this button: checking B among A, B and C posts to C, then A.
            for (HWND item = GetNextDlgGroupItem(parent, Hwnd(), FALSE); item && item != Hwnd();
                 item = GetNextDlgGroupItem(parent, item, FALSE))
                PostMessageW(item, kUncheckMessage, 0, 0);
        }
        Invalidate();
        return LRESULT(0);
    });
    OnMessage(BM_GETCHECK, [this](WPARAM, LPARAM) { return LRESULT(checked_ ? BST_CHECKED : BST_UNCHECKED); });
}

CxSkinButton::~CxSkinButton() = default;

bool CxSkinButton::Create(const char* caption, DWORD style, const RECT& rect, HWND parent, UINT id) {
    HWND hwnd = CreateWindowExA(0, "BUTTON", caption, style, rect.left, rect.top, rect.right - rect.left,
                                rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                GetModuleHandleW(nullptr), nullptr);
    if (!hwnd) return false;
    // A control that cannot be subclassed would never reach the handlers above, so it is destroyed
    // and the caller sees only failure.
    if (!SubclassWindow(hwnd)) {
        ::DestroyWindow(hwnd);
        return false;
    }
    PreSubclassWindow();
    return true;
}

bool CxSkinButton::SubclassDlgItem(UINT id, HWND parent) {
    if (!SubclassWindow(GetDlgItem(parent, int(id)))) return false;
    PreSubclassWindow();
    return true;
}

void CxSkinButton::PreSubclassWindow() {
    LONG_PTR style = GetWindowLongPtrW(Hwnd(), GWL_STYLE);
    // The kind must be read before BS_OWNERDRAW goes in: that value is 0xB, which covers the type
    // bits, so a push button (0), check box (3) and radio button (9) would all become 0xB and read
    // as check boxes.
    kind_ = ButtonKindFromStyle(uint32_t(style));
    SetWindowLongPtrW(Hwnd(), GWL_STYLE, style | BS_OWNERDRAW);
}

// Stores a whole skin in one step. The old pictures go first, so none of the handles passed in may
// be one the button already holds, and no handle may serve for two pictures. A null normal picture
// makes CopyImage return null as well, and the button face is filled in instead.
void CxSkinButton::ApplySkin(HBITMAP normal, HBITMAP pressed, HBITMAP hover, HBITMAP disabled, HBITMAP focus,
                             HBITMAP mask, int drawMode, int border, int focusMargin) {
    for (UniqueGdiObject* picture : {&normal_, &pressed_, &disabled_, &mask_, &hoverPicture_, &focus_})
        picture->Reset();
    normal_.Reset(normal);
    pressed_.Reset(pressed);
    hoverPicture_.Reset(hover);
    focus_.Reset(focus);
    // Without a picture of its own, a disabled button shows a copy of the
    // normal one (each picture has exactly one owner).
    disabled_.Reset(disabled ? disabled : CopyImage(normal, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    drawMode_ = ClampDrawMode(drawMode);
    border_ = border;
    focusMargin_ = ClampFocusMargin(focusMargin);
    if (mask) {
        mask_.Reset(mask);
        MakeRegionFromMask();
        // Pictures at their own size need a window to match, and the mask's size sets it; the
        // other modes fit the picture to the window.
        if (drawMode_ == 0) {
            SIZE size = BitmapSize(mask);
            SetWindowPos(Hwnd(), nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOMOVE);
        }
    }
    Invalidate();
}

void CxSkinButton::ApplySkinResources(UINT normal, UINT pressed, UINT hover, UINT disabled, UINT focus, UINT mask,
                                      int drawMode, int border, int focusMargin) {
    auto load = [](UINT id) {
        return id ? LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id)) : nullptr;
    };
    ApplySkin(load(normal), load(pressed), load(hover), load(disabled), load(focus), load(mask), drawMode, border,
              focusMargin);
}

void CxSkinButton::MakeRegionFromMask() {
    // Every pixel that is not magenta belongs to the button: the union of
    // the horizontal runs of such pixels, row by row.
    SIZE size = BitmapSize(static_cast<HBITMAP>(mask_.Get()));
    BITMAPINFO info{};
    // The negative height asks for top-down rows, so row y of the buffer is row y of the window;
    // 32 bits a pixel leave no padding between rows.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), size.cx, -size.cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<uint32_t> pixels(size_t(size.cx) * size_t(size.cy));
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, static_cast<HBITMAP>(mask_.Get()), 0, UINT(size.cy), pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);

    constexpr uint32_t kTransparent = 0xFF00FF;  // magenta, as BGR in the DIB
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    for (int y = 0; y < size.cy; ++y) {
        // Each pass skips magenta, then measures one run. In a row of five with only pixels 2 and
        // 3 solid, the first pass adds the rectangle from 2 to 4, its right edge excluded; the
        // second starts at 5, finds no run and ends the row.
        for (int x = 0; x < size.cx;) {
            while (x < size.cx && (pixels[size_t(y) * size.cx + x] & 0xFFFFFF) == kTransparent) ++x;
            int start = x;
            while (x < size.cx && (pixels[size_t(y) * size.cx + x] & 0xFFFFFF) != kTransparent) ++x;
            if (x > start) {
                HRGN run = CreateRectRgn(start, y, x, y + 1);
                CombineRgn(region, region, run, RGN_OR);
                DeleteObject(run);
            }
        }
    }
    region_ = region;
    SetWindowRgn(Hwnd(), region_, TRUE);  // the window owns it from here
}

void CxSkinButton::SetTipText(const char* text) { SetTipText(WideFromAnsi(text ? text : "")); }

// Only remembers the text until a tip window exists; after that it updates the tool, which the
// tooltip control finds by the same hwnd and uId pair that MakeTip registered.
void CxSkinButton::SetTipText(std::wstring text) {
    hasTip_ = true;
    tipText_ = std::move(text);
    if (!tip_) return;  // made with this text when the pointer comes
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = GetParent(Hwnd());
    tool.uId = reinterpret_cast<UINT_PTR>(Hwnd());
    tool.lpszText = tipText_.data();
    SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void CxSkinButton::MakeTip() {
    tip_ = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, Hwnd(), nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!tip_) return;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND;  // tool 0: the whole button
    tool.hwnd = GetParent(Hwnd());
    tool.uId = reinterpret_cast<UINT_PTR>(Hwnd());
    tool.lpszText = tipText_.data();
    SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(tip_, TTM_ACTIVATE, TRUE, 0);
}

COLORREF CxSkinButton::SetCaptionColour(COLORREF colour) {
    COLORREF previous = captionColour_;
    captionColour_ = colour;
    return previous;
}

// Only a mouse move creates the tip, and only once a text was set; presses and releases go to a
// tip that already exists. The tool is registered without TTF_SUBCLASS, so the tooltip control
// learns of the mouse from these relayed messages.
void CxSkinButton::RelayToTip(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!tip_ && hasTip_ && message == WM_MOUSEMOVE) MakeTip();
    if (!tip_) return;
    MSG relayed{Hwnd(), message, wParam, lParam, 0, {short(LOWORD(lParam)), short(HIWORD(lParam))}};
    SendMessageW(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

// The casts to short keep coordinates left of or above the button negative while the mouse is
// captured: 0xFFFB is -5, not 65531. PtInRect leaves out the right and bottom edges, so in a width
// of 80 x may be 0 to 79.
bool CxSkinButton::IsUnderPoint(LPARAM clientPoint) const {
    // The button holds the mouse while pressed, so the point is its own to
    // judge: inside its client area, whatever lies over the screen there
    // for a moment (a tool tip, say).
    POINT point{short(LOWORD(clientPoint)), short(HIWORD(clientPoint))};
    RECT client{};
    return GetClientRect(Hwnd(), &client) && PtInRect(&client, point);
}

void CxSkinButton::ToggleCheck() {
    // A check box toggles; a radio button only becomes checked.
    Send(BM_SETCHECK, kind_ == ButtonKind::kCheckBox ? !checked_ : TRUE);
}

void CxSkinButton::DrawPicture(HDC dc, HBITMAP picture, const RECT& r) {
    SIZE size = BitmapSize(picture);
    int width = r.right - r.left, height = r.bottom - r.top;
    UniqueMemoryDc source(CreateCompatibleDC(dc));
    SelectedObject selected(source.Get(), picture);
    if (drawMode_ == 2) {
        for (const Tile& tile : TileArea(width, height, size.cx, size.cy))
            BitBlt(dc, r.left + tile.x, r.top + tile.y, tile.width, tile.height, source.Get(), 0, 0, SRCCOPY);
        return;
    }
    if (!mask_) {
        if (drawMode_ == 0)
            BitBlt(dc, r.left, r.top, size.cx, size.cy, source.Get(), 0, 0, SRCCOPY);
        else
            StretchBlt(dc, r.left, r.top, width, height, source.Get(), 0, 0, size.cx, size.cy, SRCCOPY);
        return;
    }
    // Where the mask is white what lies under the button stays; where it is
    // black the picture shows: background ^ picture, & mask, ^ picture.
    SIZE maskSize = BitmapSize(static_cast<HBITMAP>(mask_.Get()));
    UniqueMemoryDc maskDc(CreateCompatibleDC(dc));
    SelectedObject selectedMask(maskDc.Get(), mask_.Get());
    UniqueMemoryDc result(CreateCompatibleDC(dc));
    UniqueGdiObject canvas(CreateCompatibleBitmap(dc, width, height));
    SelectedObject selectedCanvas(result.Get(), canvas.Get());
    BitBlt(result.Get(), 0, 0, width, height, dc, r.left, r.top, SRCCOPY);
    // Worked on one byte, background 0x5A and picture 0xF0: the first XOR gives 0xAA. A white mask
    // keeps 0xAA and the last XOR restores 0x5A; a black mask gives 0 and the last XOR yields
    // 0xF0. All of it happens in the off-screen canvas, so no half-finished step shows.
    StretchBlt(result.Get(), 0, 0, width, height, source.Get(), 0, 0, size.cx, size.cy, SRCINVERT);
    StretchBlt(result.Get(), 0, 0, width, height, maskDc.Get(), 0, 0, maskSize.cx, maskSize.cy, SRCAND);
    StretchBlt(result.Get(), 0, 0, width, height, source.Get(), 0, 0, size.cx, size.cy, SRCINVERT);
    BitBlt(dc, r.left, r.top, width, height, result.Get(), 0, 0, SRCCOPY);
}

void CxSkinButton::DrawItem(const DRAWITEMSTRUCT& item) {
    // Keep the pressed look in step with the pointer while pressing; the
    // state change draws the button again.
    POINT cursor;
    if (pressing_ && HasCapture() && GetCursorPos(&cursor)) {
        bool over = WindowFromPoint(cursor) == Hwnd();
        bool pushed = (Send(BM_GETSTATE) & BST_PUSHED) != 0;
        if (over && !pushed) {
            Send(BM_SETSTATE, TRUE);
            return;
        }
        if (!over && pushed) {
            Send(BM_SETSTATE, FALSE);
            return;
        }
    }

    HDC dc = item.hDC;
    UniqueGdiObject font(CreateCaptionFont(dc));
    SelectedObject selectedFont(dc, font ? font.Get() : GetStockObject(DEFAULT_GUI_FONT));
    RECT r = item.rcItem;
    RECT text = r;
    InflateRect(&text, -CaptionInset(focusMargin_), 0);
    char caption[256] = {};
    GetWindowTextA(Hwnd(), caption, sizeof caption);
    SetBkMode(dc, TRANSPARENT);

    if (item.itemState & ODS_DISABLED) {
        if (disabled_)
            DrawPicture(dc, static_cast<HBITMAP>(disabled_.Get()), r);
        else
            FillFace(dc, r);
        if (border_) DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
        DrawCaption(dc, caption, text, GetSysColor(COLOR_BTNHIGHLIGHT));
        OffsetRect(&text, -1, -1);
        DrawCaption(dc, caption, text, GetSysColor(COLOR_GRAYTEXT));
        return;
    }
    if ((item.itemState & ODS_SELECTED) || checked_) {
        if (pressed_)
            DrawPicture(dc, static_cast<HBITMAP>(pressed_.Get()), r);
        else
            FillFace(dc, r);
        OffsetRect(&text, 1, 1);
        if (border_) DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
    } else {
        HGDIOBJ picture = normal_.Get();
        if (hover_ && hoverPicture_)
            picture = hoverPicture_.Get();
        else if ((item.itemState & ODS_FOCUS) && focus_)
            picture = focus_.Get();
        if (!normal_)
            FillFace(dc, r);
        else
            DrawPicture(dc, static_cast<HBITMAP>(picture), r);
        if (border_) DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
    }
    if ((item.itemState & ODS_FOCUS) && focusMargin_ > 0) {
        RECT focus = r;
        InflateRect(&focus, -focusMargin_, -focusMargin_);
        DrawFocusRect(dc, &focus);
    }
    DrawCaption(dc, caption, text, captionColour_);
}
