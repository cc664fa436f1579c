#pragma once
// The game platform's account interface: the server key a game URL
// carries, the signed account requests, the server-name request, and the
// rules by which their JSON replies count.
//
// The signing key is only ever an input of the signature: it appears in no
// request address, reply, title or error text.
#include <optional>
#include <string>

#include "config/config_records.h"

// The values of an account request, from the settings.
struct AccountInterface {
    std::string urlplatform;  // base address of the interface
    std::string platform;
    std::string gkey;
    std::string skey;
    std::string sign;  // signing key: signature input only

    static AccountInterface FromSettings(const GlobalSettings& settings);
};

// The raw server key of a game URL: the text between the first "skey=" and
// the first "&" after it (it may be empty). Nothing when either is missing.
std::optional<std::string> ServerKeyOfGameUrl(const std::string& gameUrl);

// The text whose MD5 signs a request of `type` ("1" account name, "2" chat
// page): platform, gkey, skey and the type joined, then "#" and the key.
std::string SignatureInput(const AccountInterface& account, const std::string& type);

// The signed request of `type`: urlplatform?platform=..&gkey=..&skey=..&type=..&sign=<md5>.
// Values go in as they are, without URL encoding.
std::string SignedRequestUrl(const AccountInterface& account, const std::string& type);

// The server-name request: urlplatform directly followed by the raw server key.
std::string ServerNameRequestUrl(const AccountInterface& account, const std::string& rawServerKey);

// --- Replies (UTF-8 JSON) --------------------------------------------------------

// The account name of a type-1 reply: a JSON object whose "errno" is a
// string reading as 0 (atoi rules: "" and "0" count, the number 0 does not)
// and whose "data" object has a string "user_name". UTF-8 bytes.
std::optional<std::string> UserNameFromReply(const std::string& reply);

// A string member of the reply's "data" object, whatever "errno" says (the
// chat-page lookup reads "gsurl" this way). UTF-8 bytes.
std::optional<std::string> DataMemberFromReply(const std::string& reply, const char* member);

// The "servername" string of a server-name reply. UTF-8 bytes.
std::optional<std::string> ServerNameFromReply(const std::string& reply);
