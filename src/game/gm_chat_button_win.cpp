// The GM chat window as the game window sees it: made hidden at the end of
// set-up, shown by the GM button, hidden by its own close button, gone with
// the close command. And the GM button's flashing while a message waits:
// a multimedia timer whose ticks are posted to the window, so the button is
// only ever touched by the interface thread.
#include <utility>

#include "config/skin_image_win.h"
#include "game/game_dialog_callback_win.h"
#include "game/game_dialog_win.h"
#include "game/gm_chat_window_win.h"
#include "game/layout_win.h"
#include "platform/multimedia_timer_win.h"

namespace {
constexpr UINT kFlashIntervalMs = 500;
constexpr UINT kFlashResolutionMs = 100;

// Whether a modal loop may be running for `owner` (a page's alert, prompt,
// file dialog or modal page): a window of this thread that it owns shows
// (whatever its class: the engine's own dialogs are not of the system's
// dialog class), or the owner is disabled, as a modal loop leaves it. A
// task-modal box of the game window disables it for a while too, which
// only delays its destruction.
struct OwnedWindowSearch {
    HWND owner;
    bool found = false;
};

BOOL CALLBACK FindOwnedWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<OwnedWindowSearch*>(param);
    if (GetWindow(window, GW_OWNER) == search->owner && IsWindowVisible(window)) search->found = true;
    return !search->found;
}

bool MayRunAModalLoop(HWND owner) {
    if (!IsWindowEnabled(owner)) return true;
    OwnedWindowSearch search{owner};
    EnumThreadWindows(GetCurrentThreadId(), &FindOwnedWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// On the timer's own thread: hand the tick to the window's thread.
void CALLBACK PostFlashTick(UINT timerId, UINT, DWORD_PTR window, DWORD_PTR, DWORD_PTR) {
    PostMessageW(reinterpret_cast<HWND>(window), kGmFlashTickMessage, timerId, 0);
}
}  // namespace

void CGameDialog::CreateGmChat() {
    if (gmChat_) return;  // one chat window, however its making was asked for
    if (!gmChatBridge_) gmChatBridge_.Reset(new GameDialogCallback([this] { return findGameWindow_(); }));
    auto chat = std::make_unique<CGmChatWnd>(*this, *gmChatBridge_.Get());
    // A window whose set-up stopped half way still exists; only one that
    // could not be made at all is dropped.
    if (!chat->CreateHidden(WorkArea())) return;
    gmChat_ = std::move(chat);
    // The platform may have named the chat page before the window was made.
    if (!chatPageWaiting_.empty()) gmChat_->OpenChatPage(std::exchange(chatPageWaiting_, std::string()));
}

void CGameDialog::HideGmChat() {
    if (gmChat_) ShowWindow(gmChat_->Hwnd(), SW_HIDE);
}

void CGameDialog::DestroyGmChatLater() {
    if (!gmChat_) return;
    // The command may come from inside a modal loop of the chat page (the
    // player clicks the game window's close button while the page shows an
    // alert): destroying its window there would pull the page from under
    // its running script.
    ShowWindow(gmChat_->Hwnd(), SW_HIDE);
    if (std::exchange(gmChatGoing_, true)) return;  // posted already
    PostMessageW(Hwnd(), kDestroyGmChatMessage, 0, 0);
}

void CGameDialog::DestroyGmChatWhenIdle() {
    if (!gmChat_) return;
    // The page's modal windows are owned by the chat window and show while
    // their loop runs; the posted message is dispatched by that loop too,
    // so it waits until the window has gone.
    if (MayRunAModalLoop(gmChat_->Hwnd())) {
        SetTimer(Hwnd(), kGmChatDestroyTimer, kGmChatDestroyRetryMs, nullptr);
        return;
    }
    gmChat_.reset();
    gmChatGoing_ = false;
}

void CGameDialog::ShowGmChat() {
    if (!gmChat_ || gmChatGoing_) return;
    ShowWindow(gmChat_->Hwnd(), SW_SHOWNORMAL);
    gmChat_->SetLayeredAlpha(0, 255, LWA_ALPHA);
    SetForegroundWindow(gmChat_->Hwnd());
    EndGmFlash();
}

void CGameDialog::EndGmFlash() {
    if (!flashTimer_) return;
    CxSkinButton* button = FindButtonByType(kGmChatButtonType);
    if (button) {
        if (!CutGmButtonPictures(*button)) return;  // the sheet is missing: it keeps flashing
        SkinGmButton(*button, false);
        RedrawWindow(button->Hwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    }
    StopGmFlash();
}

void CGameDialog::StartGmFlash() {
    StopGmFlash();  // one timer at a time: a new message starts over
    flashPhase_ = true;
    flashTimer_ =
        StartPeriodicTimer(kFlashIntervalMs, kFlashResolutionMs, &PostFlashTick, reinterpret_cast<DWORD_PTR>(Hwnd()));
}

void CGameDialog::StopGmFlash() {
    if (!flashTimer_) return;
    StopPeriodicTimer(flashTimer_);
    flashTimer_ = 0;
}

void CGameDialog::GmFlashStep() {
    CxSkinButton* button = FindButtonByType(kGmChatButtonType);
    if (!button || !CutGmButtonPictures(*button)) return;  // the next tick tries again
    SkinGmButton(*button, flashPhase_);
    flashPhase_ = !flashPhase_;
    // In full screen the button flashes unseen and shows when full screen ends.
    if (!fullScreen_) ShowWindow(button->Hwnd(), SW_SHOWNORMAL);
    RedrawWindow(button->Hwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

// The sheet is decoded once, not twice a second: the button's three
// pictures are kept and copied for each step (the button owns what it is given).
bool CGameDialog::CutGmButtonPictures(const CxSkinButton& button) {
    if (gmButtonPictures_[0]) return true;
    const GameButtonItem& item = config_.GameButtons()[size_t(button.GetRecordIndex())];
    if (item.image < 1 || size_t(item.image) > config_.GamePics().size()) return false;
    CSkinImage sheet;
    if (!config_.LoadSkinImage("config/style.png", sheet)) return false;
    const GamePicItem& picture = config_.GamePics()[size_t(item.image - 1)];
    ButtonPictures cut = CutButtonPictures(sheet, picture);
    gmButtonPictures_[0].Reset(cut.normal);
    gmButtonPictures_[1].Reset(cut.pressed);
    gmButtonPictures_[2].Reset(cut.hover);
    for (const UniqueGdiObject& piece : gmButtonPictures_)
        if (!piece) {
            for (UniqueGdiObject& cut : gmButtonPictures_) cut.Reset();
            return false;
        }
    return true;
}

// Flashing: the hover picture as the normal one, and the normal one on hover.
void CGameDialog::SkinGmButton(CxSkinButton& button, bool flashing) {
    BITMAP size{};
    GetObjectW(gmButtonPictures_[0].Get(), sizeof size, &size);
    HBITMAP copies[3];
    for (int k = 0; k < 3; ++k)
        copies[k] = CutBitmap(static_cast<HBITMAP>(gmButtonPictures_[k].Get()), 0, 0, size.bmWidth, size.bmHeight);
    if (flashing)
        button.ApplySkin(copies[2], copies[1], copies[0], nullptr, nullptr, nullptr, 1, 0, 0);
    else
        button.ApplySkin(copies[0], copies[1], copies[2], nullptr, nullptr, nullptr, 1, 0, 0);
}
