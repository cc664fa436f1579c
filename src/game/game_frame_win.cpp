// The game window's frame: painting, hit testing, cursors and sizing, the
// title-band double-click, and its own two states, maximised and normal.
#include "support/fixed_text.h"
#include "game/game_dialog_win.h"
#include "game/layout_win.h"
#include "platform/text.h"


// ---------------------------------------------------------------------------
// Painting

void CGameDialog::OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(Hwnd(), &paint);
    RECT client;
    GetClientRect(Hwnd(), &client);
    if (IsIconic(Hwnd())) {
        Send(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc));
        int x = (client.right - GetSystemMetrics(SM_CXICON) + 1) / 2;
        int y = (client.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2;
        DrawIcon(dc, x, y, bigIcon_.Get());
    } else {
        PaintFrameAndTitleBand(dc, client, paint.rcPaint);
    }
    EndPaint(Hwnd(), &paint);
    // The window is on the screen (its frame and title band, or, when it
    // started minimised, its icon once given): now the slow part, the page
    // host (a posted message comes before the next paint).
    if (pageHostWanted_ && !pageHostRequested_) {
        pageHostRequested_ = true;
        PostMessageW(Hwnd(), kMakePageHostMessage, 0, 0);
    }
}

void CGameDialog::PaintFrameAndTitleBand(HDC dc, const RECT& client, const RECT& dirty) {
    // Only what lies in the part to paint: a changed title or a moved
    // button leaves a small part, and the frame's pieces span the screen.
    auto touchesDirty = [&dirty](const RECT& r) {
        RECT overlap;
        return IntersectRect(&overlap, &r, &dirty) != FALSE;
    };
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (!fullScreen_) {
        UniqueMemoryDc source(CreateCompatibleDC(dc));
        for (const PieceDestination& piece : FrameLayout(pieces_, client.right, client.bottom, maximised_)) {
            HBITMAP bitmap = static_cast<HBITMAP>(pieceBitmaps_[piece.piece].Get());
            if (!bitmap || !touchesDirty(ToRect(piece.rect))) continue;
            SelectedObject selected(source.Get(), bitmap);
            StretchBlt(dc, piece.rect.left, piece.rect.top, piece.rect.Width(), piece.rect.Height(), source.Get(), 0,
                       0, pieces_.W(piece.piece), pieces_.H(piece.piece), SRCCOPY);
        }
        auto redrawIfDirty = [&](HWND child) {
            RECT place;
            GetWindowRect(child, &place);
            MapWindowPoints(nullptr, Hwnd(), reinterpret_cast<POINT*>(&place), 2);
            if (touchesDirty(place)) RedrawWindow(child, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
        };
        for (const auto& button : buttons_) redrawIfDirty(button->Hwnd());
        if (checkBox_) redrawIfDirty(checkBox_);

        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, titleColour_);
        SelectedObject font(dc, titleFont_.Get());
        if (touchesDirty(ToRect(titleRect_))) DrawTitleText();
        // The account name, right-aligned in the box that ends at the
        // server-list button's configured place.
        RECT account = ToRect(AccountNameRect(config_.Settings(), serverListButton_.x));
        DrawTextA(dc, accountName_.c_str(), -1, &account, DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    }
}

void CGameDialog::DrawTitleText() {
    if (fullScreen_ || !Hwnd()) return;
    HDC dc = GetDC(Hwnd());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, titleColour_);
    RECT title = ToRect(titleRect_);
    UniqueGdiObject background(CreateSolidBrush(RGB(kTitleBackground.r, kTitleBackground.g, kTitleBackground.b)));
    FillRect(dc, &title, static_cast<HBRUSH>(background.Get()));
    {
        SelectedObject font(dc, titleFont_.Get());
        // Names from the settings and the platform: "&" is their own character.
        DrawTextA(dc, titleText_.c_str(), -1, &title, DT_VCENTER | DT_NOPREFIX);
    }
    ReleaseDC(Hwnd(), dc);
}

void CGameDialog::RepaintTitle() {
    // The title's box alone, as the window's painting leaves it.
    if (fullScreen_ || !Hwnd() || !IsWindowVisible(Hwnd()) || IsIconic(Hwnd())) return;
    DrawTitleText();
    // Where the account name lies over the box, the window's own painting
    // draws it over the title, as always.
    RECT title = ToRect(titleRect_), account = ToRect(AccountNameRect(config_.Settings(), serverListButton_.x));
    RECT overlap;
    if (!accountName_.empty() && IntersectRect(&overlap, &title, &account)) {
        InvalidateRect(Hwnd(), &overlap, FALSE);
        UpdateWindow(Hwnd());
    }
}

void CGameDialog::PlaceTitleButton(CxSkinButton& button) {
    // Full screen shows the page alone; leaving it lays everything out.
    if (fullScreen_) return;
    const GameButtonItem& item = config_.GameButtons()[size_t(button.GetRecordIndex())];
    LayoutPoint at = ButtonPosition(item, WindowRect().Width(), maximised_, pieces_);
    // Moved, the button paints at its new place and the band where it was;
    // a move to where it is changes nothing.
    MoveWindow(button.Hwnd(), at.x, at.y, item.width, item.height, TRUE);
    RedrawWindow(button.Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
    UpdateWindow(Hwnd());
    UpdateWindow(button.Hwnd());
}

void CGameDialog::SetTitleText(const std::string& text) {
    ShowTitle(text);
    titleRewritten_ = true;
}

void CGameDialog::ShowTitle(const std::string& text) {
    char field[256];
    CopyToField(field, text.c_str());
    titleText_ = field;
}

// ---------------------------------------------------------------------------
// Mouse and sizing

LayoutRect CGameDialog::WindowRect() const {
    RECT r{};
    GetWindowRect(Hwnd(), &r);
    return FromRect(r);
}

LRESULT CGameDialog::OnNcHitTest(LPARAM lParam) {
    LayoutPoint point{short(LOWORD(lParam)), short(HIWORD(lParam))};
    return HitTest(point, WindowRect(), pieces_, maximised_, fullScreen_);
}

LRESULT CGameDialog::OnNcDoubleClick(WPARAM hitCode, LPARAM lParam) {
    POINT point{short(LOWORD(lParam)), short(HIWORD(lParam))};
    if (IsOnTitleButton(point)) return 0;
    if (!maximised_ && !fullScreen_ && hitCode == HTCAPTION) {
        Maximise();
        Relayout();
    }
    return Default();
}

bool CGameDialog::HandleTitleBandDoubleClick(POINT screenPoint) {
    if (IsOnTitleButton(screenPoint) || fullScreen_) return false;
    // Maximised, the band is client area: a double-click strictly inside it
    // restores. (In the normal state the band is the caption, handled above.)
    if (!IsInsideTitleBand(screenPoint.y, WindowRect().top, pieces_)) return false;
    if (maximised_)
        Restore();
    else
        Maximise();
    Relayout();
    return true;
}

void CGameDialog::OnSizing(RECT* proposed) {
    *proposed = ToRect(ClampToMinimumSize(FromRect(*proposed), minimumSize_.x, minimumSize_.y));
}

void CGameDialog::OnSize() {
    if (!setUpDone_) return;
    if (!fullScreen_) Relayout();
    if (browser_) RedrawWindow(browser_->Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// ---------------------------------------------------------------------------
// The two own states

POINT CGameDialog::PlacementOffset() const {
    // Windows keeps a top-level window's placement in workspace coordinates
    // (the screen's less the work area's origin), Wine in screen
    // coordinates: measure the difference while the window lies where its
    // placement says (not minimised).
    if (!IsIconic(Hwnd())) {
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        RECT r{};
        if (GetWindowPlacement(Hwnd(), &placement) && GetWindowRect(Hwnd(), &r))
            placementOffset_ = {r.left - placement.rcNormalPosition.left, r.top - placement.rcNormalPosition.top};
    }
    return placementOffset_;
}

void CGameDialog::ApplyPlacement(const RECT& screenRect) {
    POINT offset = PlacementOffset();
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    placement.showCmd = SW_SHOWNORMAL;
    placement.rcNormalPosition = {screenRect.left - offset.x, screenRect.top - offset.y, screenRect.right - offset.x,
                                  screenRect.bottom - offset.y};
    SetWindowPlacement(Hwnd(), &placement);
}

void CGameDialog::ShowPlacementButtons() {
    if (CxSkinButton* restore = FindButtonByType(kRestoreButtonType))
        ShowWindow(restore->Hwnd(), maximised_ ? SW_SHOW : SW_HIDE);
    if (CxSkinButton* maximise = FindButtonByType(kMaximiseButtonType))
        ShowWindow(maximise->Hwnd(), maximised_ ? SW_HIDE : SW_SHOW);
}

void CGameDialog::Maximise() {
    maximised_ = true;
    ShowPlacementButtons();
    ApplyPlacement(ToRect(WorkArea()));
}

void CGameDialog::Restore() {
    maximised_ = false;
    if (!normalRectComputed_) {
        const GlobalSettings& s = config_.Settings();
        normalRect_ = FirstRestoreRect(WorkArea(), s.minGameWidth, s.minGameHeight);
        normalRectComputed_ = true;
    }
    ShowPlacementButtons();
    MoveWindow(Hwnd(), normalRect_.left, normalRect_.top, normalRect_.Width(), normalRect_.Height(), TRUE);
}
