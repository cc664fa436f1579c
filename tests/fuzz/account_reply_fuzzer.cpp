// The account interface's replies (account name, server name, chat page)
// and the game URL's server key, over arbitrary text.
#include <cstdint>
#include <string>

#include "game/account_request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    UserNameFromReply(text);
    DataMemberFromReply(text, "gsurl");
    ServerNameFromReply(text);

    // The same text as a game URL: its key goes into both requests.
    if (std::optional<std::string> key = ServerKeyOfGameUrl(text)) {
        if (key->find('&') != std::string::npos || key->size() >= size) __builtin_trap();
        AccountInterface account{"http://platform/api", "p", "g", "s" + *key, "secret"};
        std::string request = SignedRequestUrl(account, "1");
        if (request.find("secret") != std::string::npos && key->find("secret") == std::string::npos)
            __builtin_trap();  // the signing key never travels
        ServerNameRequestUrl(account, *key);
    }
    return 0;
}
