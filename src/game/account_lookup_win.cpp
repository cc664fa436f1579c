// The account and server names of the game window's title band, asked of
// the platform's account interface while the window sets itself up.
// Best effort: a failed request leaves its name empty and the set-up goes on.
#include "game/game_dialog_win.h"

#include "support/fixed_text.h"
#include "game/account_fetch_win.h"
#include "game/account_request.h"

namespace {
// A UTF-8 name as the window stores names: at most 254 UTF-16 units, then
// the OEM code page, cut to a 256-byte field at a whole character.
std::string OemName(const std::string& utf8) {
    char field[256];
    CopyToField(field, OemFromReplyText(utf8, 254).c_str());
    return field;
}
}  // namespace

void CGameDialog::LookUpAccountNames() {
    GlobalSettings& settings = config_.Settings();
    AccountInterface account = AccountInterface::FromSettings(settings);
    // The game URL's server key replaces the configured one. The requests
    // take it whole; the settings field keeps what fits.
    std::optional<std::string> serverKey = ServerKeyOfGameUrl(gameUrl_);
    if (serverKey) {
        account.skey = "s" + *serverKey;
        CopyToField(settings.skey, account.skey.c_str());
    }
    account_ = account;  // the GM chat window asks with the same values

    if (std::optional<std::string> reply = FetchAccountReply(SignedRequestUrl(account, "1")))
        if (std::optional<std::string> name = UserNameFromReply(*reply)) accountName_ = OemName(*name);

    SetTitleText(settings.title);

    if (std::optional<std::string> reply = FetchAccountReply(ServerNameRequestUrl(account, serverKey.value_or(""))))
        if (std::optional<std::string> name = ServerNameFromReply(*reply)) {
            serverName_ = OemName(*name);
            SetTitleText(titleText_ + serverName_);
        }
}
