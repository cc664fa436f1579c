// Maintenance of the game window: loading the game page again, clearing
// the browser's cache after a confirmation, and closing after one, which
// starts a fresh instance of the program first.
#include "game/game_dialog_win.h"
#include "platform/message_box.h"
#include "platform/program_caption_win.h"
#include "platform/start_program_win.h"
#include "platform/url_cache_win.h"

namespace {
// OK and Cancel, Cancel the default, system- and task-modal, no icon.
constexpr UINT kConfirmation = MB_OKCANCEL | MB_DEFBUTTON2 | MB_SYSTEMMODAL | MB_TASKMODAL;

}  // namespace

void CGameDialog::ReloadGamePage() {
    if (!browser_) return;
    // Shown again at once, and opened up if no page ever completed.
    RevealPage();
    browser_->Navigate(gameUrl_.c_str());
}

// The box runs a message loop of its own, in which page script, the hot
// key, Alt+F4 and posted commands all keep arriving: a second request to
// ask while one box is open is dropped, so the player answers one box.
bool CGameDialog::Confirm(const char* text, const char* caption) {
    if (confirming_) return false;
    confirming_ = true;
    int answer = AskAnsi(Hwnd(), text, caption, kConfirmation);
    confirming_ = false;
    return answer == IDOK;
}

void CGameDialog::ClearCacheWithConfirmation() {
    const GlobalSettings& s = config_.Settings();
    // The page is not loaded again afterwards.
    if (Confirm(s.clearFlashMsg, s.clearFlashTitle)) ClearUrlCache();
}

void CGameDialog::ConfirmClose() {
    const GlobalSettings& s = config_.Settings();
    if (!Confirm(s.closeMsg, s.title)) return;
    RestartProgram();
    Dialog::OnOK();
}

// Alt+F4 and the dialog's cancel routing ask with the program's name.
void CGameDialog::OnCancel() {
    std::string caption = ProgramCaption();
    if (!Confirm(config_.Settings().closeMsg, caption.c_str())) return;
    RestartProgram();
    Dialog::OnOK();
}

void CGameDialog::OnOK() { OnCancel(); }

void CGameDialog::RestartProgram(const std::string& argument) {
    if (restarted_) return;
    restarted_ = true;
    // The new instance registers Alt+D early in its set-up: let go of it
    // first, or the new game window could be left without its boss key.
    bossKey_.Unregister();
    tray_.Remove();
    // A failed start is not reported: the window closes all the same.
    StartProgram(restartProgram_, argument);
}
