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
        AccountInterface account{"http://platform/api", "p", "g", "s" + *key, "first key"};
        AccountInterface rekeyed = account;
        rekeyed.sign = "second key";
        // The signing key never travels: two keys give the same request up
        // to the signature at its end.
        std::string request = SignedRequestUrl(account, "1");
        std::string other = SignedRequestUrl(rekeyed, "1");
        size_t signature = request.rfind("&sign=");
        if (signature == std::string::npos || request.size() != signature + 6 + 32 ||
            request.compare(0, signature, other, 0, signature) != 0)
            __builtin_trap();
        ServerNameRequestUrl(account, *key);
    }
    return 0;
}
