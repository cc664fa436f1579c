// Out of sight and back: the boss key (Alt+D and the hide button) leaves
// only a notification-area icon; full screen puts the page over the whole
// primary screen without frame, band or buttons, and back.
#include <windows.h>

#include "game/game_dialog_win.h"
#include "game/layout_win.h"
#include "game/server_list_dialog_win.h"
#include "platform/text.h"

// ---------------------------------------------------------------------------
// Tray and boss key

void CGameDialog::HideToTray() {
    // The icon is the only way back: without one the window stays.
    if (!tray_.Add(Hwnd(), kTrayIconId, kTrayMessage, smallIcon_.Get(), config_.Settings().notityTitle)) return;
    ShowWindow(Hwnd(), SW_HIDE);
}

void CGameDialog::OnTaskbarCreated() {
    // The new taskbar has none of the old icons: a window hidden to the
    // tray gets its icon back, or comes back itself when the shell refuses.
    if (!tray_.Shown()) return;
    if (tray_.AddAgain()) return;
    ShowFromTray();
}

void CGameDialog::ShowFromTray() {
    // Hidden while minimised (Alt+D works from anywhere), it would come
    // back as a taskbar button only: restored, it takes the place it had
    // before it was minimised (the placement keeps it: maximised, normal or
    // full screen).
    ShowWindow(Hwnd(), IsIconic(Hwnd()) ? SW_RESTORE : SW_SHOW);
}

void CGameDialog::TellBossKeyIsTaken() {
    // The hide button still hides: its tip, which names the key, says that
    // the key itself belongs to another program now. No box interrupts the game.
    CxSkinButton* hide = FindButtonByType(kHideButtonType);
    if (!hide) return;
    std::wstring tip = WideFromAnsi(config_.GameButtons()[size_t(hide->GetRecordIndex())].tips);
    if (!tip.empty()) tip += L" ";
    tip += WideFromUtf8("(Alt+D 已被其他程序占用)");
    hide->SetTipText(std::move(tip));
}

void CGameDialog::OnBossKey() {
    if (IsWindowVisible(Hwnd())) {
        RunAction(shortcuts_.ForBossKey());
        return;
    }
    ShowFromTray();
    tray_.Remove();
}

LRESULT CGameDialog::OnTrayMessage(WPARAM id, LPARAM mouseMessage) {
    if (id != kTrayIconId) return 1;
    // Back on a click's release, a double-click or a right click's release;
    // no menu.
    if (mouseMessage == WM_LBUTTONUP || mouseMessage == WM_LBUTTONDBLCLK || mouseMessage == WM_RBUTTONUP) {
        ShowFromTray();
        tray_.Remove();
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Full screen

void CGameDialog::ToggleFullScreen() {
    if (fullScreen_)
        LeaveFullScreen();
    else
        EnterFullScreen();
}

void CGameDialog::EnterFullScreen() {
    beforeFullScreen_ = {};
    beforeFullScreen_.length = sizeof beforeFullScreen_;
    GetWindowPlacement(Hwnd(), &beforeFullScreen_);
    PlacementOffset();  // measured while the window still lies where it was

    RECT client;
    GetClientRect(Hwnd(), &client);
    MapWindowPoints(Hwnd(), nullptr, reinterpret_cast<POINT*>(&client), 2);
    fullScreenRect_ = FullScreenRect(WindowRect(), FromRect(client), GetSystemMetrics(SM_CXSCREEN),
                                     GetSystemMetrics(SM_CYSCREEN));
    serverListShownBeforeFullScreen_ = serverList_ && IsWindowVisible(serverList_->Hwnd());
    HideAllButThePage();
    if (browser_) MoveWindow(browser_->Hwnd(), 0, 0, fullScreenRect_.Width(), fullScreenRect_.Height(), TRUE);

    ShowWindow(Hwnd(), SW_HIDE);
    fullScreen_ = true;
    beenInFullScreen_ = true;
    ApplyPlacement(ToRect(fullScreenRect_));
}

void CGameDialog::HideAllButThePage() {
    ShowTitleButtons(false);
    if (checkBox_) ShowWindow(checkBox_, SW_HIDE);
    if (logo_) ShowWindow(logo_, SW_HIDE);
    if (serverList_) ShowWindow(serverList_->Hwnd(), SW_HIDE);
}

void CGameDialog::LeaveFullScreen() {
    ShowTitleButtons(true);
    if (checkBox_) ShowWindow(checkBox_, SW_SHOWNORMAL);
    if (logo_) ShowWindow(logo_, SW_SHOWNORMAL);
    if (serverList_ && serverListShownBeforeFullScreen_) ShowWindow(serverList_->Hwnd(), SW_SHOWNORMAL);
    fullScreen_ = false;

    POINT offset = PlacementOffset();
    const RECT& before = beforeFullScreen_.rcNormalPosition;
    MoveWindow(Hwnd(), before.left + offset.x, before.top + offset.y, before.right - before.left,
               before.bottom - before.top, TRUE);
    ShowWindow(Hwnd(), SW_HIDE);
    SetWindowPlacement(Hwnd(), &beforeFullScreen_);
    if (maximised_)
        Maximise();
    else
        Restore();
    Relayout();
}
