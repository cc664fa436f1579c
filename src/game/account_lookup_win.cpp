// The account and server names of the game window's title band, and the
// GM chat window's page, asked of the platform's account interface by a
// worker (account_lookup_job_win.h) while the window is already shown.
// Best effort: a failed request leaves its name empty; the window fills in
// whatever arrives before the deadline, as it arrives.
#include "game/game_dialog_win.h"

#include "support/fixed_text.h"
#include "game/account_fetch_win.h"
#include "game/account_request.h"
#include "game/gm_chat_window_win.h"
#include "game/layout_win.h"
#include "game/server_list_dialog_win.h"

namespace {
// A UTF-8 name as the window stores names: at most 254 UTF-16 units, then
// the OEM code page, cut to a 256-byte field at a whole character.
std::string OemName(const std::string& utf8) {
    char field[256];
    CopyToField(field, OemFromReplyText(utf8, 254).c_str());
    return field;
}
}  // namespace

void CGameDialog::StartAccountLookups() {
    GlobalSettings& settings = config_.Settings();
    AccountInterface account = AccountInterface::FromSettings(settings);
    // The game URL's server key replaces the configured one, here on the
    // interface thread before anything is asked. The requests take it
    // whole; the settings field keeps what fits.
    std::optional<std::string> serverKey = ServerKeyOfGameUrl(gameUrl_);
    if (serverKey) {
        account.skey = "s" + *serverKey;
        CopyToField(settings.skey, account.skey.c_str());
    }
    account_ = account;

    // The worker gets the addresses whole: nothing of the window or the settings.
    AccountLookupRequests requests{SignedRequestUrl(account, "1"),
                                   ServerNameRequestUrl(account, serverKey.value_or("")),
                                   SignedRequestUrl(account, "2")};
    HANDLE thread = nullptr;
    lookup_ = AccountLookupJob::Start(std::move(requests), Hwnd(), kAccountLookupMessage, kAccountLookupDeadlineMs,
                                      &thread);
    lookupThread_.Reset(thread);
    SetTimer(Hwnd(), kAccountLookupTimer, kAccountLookupDeadlineMs, nullptr);
}

void CGameDialog::OnAccountLookupNotice() {
    if (!lookup_) return;  // a notice queued before the deadline ended the lookups
    AccountLookupResults results = lookup_->Take();
    ApplyAccountLookupResults(results);
    if (results.finished) EndAccountLookups();
}

void CGameDialog::EndAccountLookups() {
    KillTimer(Hwnd(), kAccountLookupTimer);
    if (lookup_) {
        // What arrived before the end counts, even if its notice is still
        // queued. Listening stops first, so nothing can arrive between the
        // last look and the end and be lost.
        lookup_->StopListening();
        ApplyAccountLookupResults(lookup_->Take());
        lookup_.reset();
    }
    lookupsOver_ = true;
}

void CGameDialog::ApplyAccountLookupResults(const AccountLookupResults& results) {
    const RECT accountBox = ToRect(AccountNameRect(config_.Settings(), serverListButton_.x));
    if (results.userName) {
        accountName_ = OemName(*results.userName);
        InvalidateRect(Hwnd(), &accountBox, TRUE);
    }
    if (results.serverName) {
        serverName_ = OemName(*results.serverName);
        // Page script (JsCallClient 6) or a server switch may have
        // rewritten the title meanwhile: theirs is the newer word.
        if (!titleRewritten_) {
            ShowTitle(std::string(config_.Settings().title) + serverName_);
            // Painted rather than drawn at once: the title's fill covers
            // part of the account name's box, which the paint draws after it.
            const RECT title = ToRect(titleRect_);
            InvalidateRect(Hwnd(), &title, TRUE);
            InvalidateRect(Hwnd(), &accountBox, TRUE);
        }
        if (serverList_) serverList_->StartServerNamed(serverName_);
    }
    if (results.chatPage) {
        if (gmChat_)
            gmChat_->OpenChatPage(*results.chatPage);
        else
            chatPageWaiting_ = *results.chatPage;  // for the chat window, once it is made
    }
}

void CGameDialog::AbandonAccountLookups() {
    KillTimer(Hwnd(), kAccountLookupTimer);
    // The worker keeps its own share of the job and ends on its own; from
    // here on it posts nothing to this window.
    if (lookup_) lookup_->StopListening();
    lookup_.reset();
}
