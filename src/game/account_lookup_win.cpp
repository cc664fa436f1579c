// The account and server names of the game window's title band, asked of
// the platform's account interface while the window sets itself up.
// Best effort: a failed request leaves its name empty and the set-up goes on.
#include "game/game_dialog_win.h"

#include <wininet.h>

#include "config/fixed_text.h"
#include "game/account_request.h"
#include "platform/http_get_win.h"
#include "platform/text.h"

namespace {
// The window waits for the lookups before it shows: a stalled interface
// may delay it by seconds, never minutes.
constexpr DWORD kLookupTimeoutMs = 5000;
// A reply is a small JSON object; anything far larger is not one.
constexpr size_t kMostReplyBytes = 64 * 1024;

// The whole body of a 2xx reply, or nothing.
std::optional<std::string> Fetch(const std::string& url) {
    HttpOptions options;
    options.flags = INTERNET_FLAG_TRANSFER_ASCII;
    options.timeoutMs = kLookupTimeoutMs;
    options.maxBody = kMostReplyBytes;
    HttpReply reply = HttpGetUrl(url, options);
    if (!reply.received || reply.status < 200 || reply.status >= 300 || !reply.complete) return std::nullopt;
    return reply.body;
}

// A UTF-8 name as the window stores names: at most 254 UTF-16 units, then
// the OEM code page, cut to a 256-byte field at a whole character.
std::string OemName(const std::string& utf8) {
    std::wstring wide = WideFromUtf8(utf8.c_str());
    if (wide.size() > 254) {
        wide.resize(254);
        if (wide.back() >= 0xD800 && wide.back() <= 0xDBFF) wide.pop_back();  // half a pair
    }
    char field[256];
    CopyToField(field, OemFromWide(wide).c_str());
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

    if (std::optional<std::string> reply = Fetch(SignedRequestUrl(account, "1")))
        if (std::optional<std::string> name = UserNameFromReply(*reply)) accountName_ = OemName(*name);

    SetTitleText(settings.title);

    if (std::optional<std::string> reply = Fetch(ServerNameRequestUrl(account, serverKey.value_or(""))))
        if (std::optional<std::string> name = ServerNameFromReply(*reply)) {
            serverName_ = OemName(*name);
            SetTitleText(titleText_ + serverName_);
        }
}
