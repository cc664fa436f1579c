#include "game/account_request.h"

#include <cjson/cJSON.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "config/client_config.h"
#include "support/common.h"

namespace {

// --- Reading a reply ------------------------------------------------------------
//
// The platform's replies have always been read leniently: comments (/* */
// and //) between the tokens, one trailing comma before a closing bracket,
// and anything at all behind the root value. The JSON library reads strict
// JSON (it skips a UTF-8 byte-order mark itself), so a reply is first
// brought into that form.
// Comments become blanks rather than being cut out, so the tokens they
// separate stay apart ("tr/**/ue" is no true). The lenient reading stopped at
// a byte that starts no token (a control byte, a lone "/", an unfinished
// comment or string): behind the root value that was ignored, inside it the
// reply failed. Ending the text there gives both.

constexpr size_t kNone = std::string::npos;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Index just past the string whose opening quote is at `open`, or kNone
// when the text ends inside it.
size_t EndOfString(const std::string& text, size_t open) {
    for (size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i + 1;
    }
    return kNone;
}

// Index just past the comment whose "/" is at `start` (a line comment ends
// before its line break, or with the text), or kNone when no finished
// comment starts there.
size_t EndOfComment(const std::string& text, size_t start) {
    if (start + 1 >= text.size()) return kNone;
    if (text[start + 1] == '/') {
        size_t lineEnd = text.find_first_of("\r\n", start + 2);
        return lineEnd == kNone ? text.size() : lineEnd;
    }
    if (text[start + 1] == '*') {
        size_t close = text.find("*/", start + 2);
        return close == kNone ? kNone : close + 2;
    }
    return kNone;
}

// Whether the next token from `from` on, past blanks and comments, closes
// an object or array.
bool ClosingBracketFollows(const std::string& text, size_t from) {
    size_t i = from;
    while (i < text.size()) {
        if (IsBlank(text[i])) {
            ++i;
        } else if (text[i] == '/') {
            i = EndOfComment(text, i);
            if (i == kNone) return false;
        } else {
            return text[i] == '}' || text[i] == ']';
        }
    }
    return false;
}

// A comma after a value (not after "{", "[", "," or ":") right before a
// closing bracket: the one trailing comma the replies may carry.
bool IsTrailingComma(const std::string& text, size_t comma, char lastToken) {
    return lastToken != 0 && std::strchr("{[,:", lastToken) == nullptr && ClosingBracketFollows(text, comma + 1);
}

// The reply as strict JSON that reads to the same values (see above).
std::string StrictJson(const std::string& reply) {
    std::string strict;
    strict.reserve(reply.size());
    char lastToken = 0;  // the last character of the latest token kept
    size_t i = 0;
    while (i < reply.size()) {
        char c = reply[i];
        if (c == '"') {
            size_t end = EndOfString(reply, i);
            if (end == kNone) break;
            strict.append(reply, i, end - i);
            lastToken = '"';
            i = end;
        } else if (c == '/') {
            size_t end = EndOfComment(reply, i);
            if (end == kNone) break;
            strict += ' ';
            i = end;
        } else if (c == ',' && IsTrailingComma(reply, i, lastToken)) {
            strict += ' ';
            ++i;
        } else if (IsBlank(c)) {
            strict += c;
            ++i;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            break;  // the library would take it for a blank
        } else {
            strict += c;
            lastToken = c;
            ++i;
        }
    }
    return strict;
}

using JsonTree = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// The library writes where each parse failed into one global of its own,
// whichever thread parses: the replies are read on worker threads (a
// window closed early may leave one behind while the next one reads), so
// parses are taken one at a time. Nothing here reads that global.
std::mutex parseLock;

// The reply parsed as a JSON object, or an empty tree.
JsonTree ParseObject(const std::string& reply) {
    std::string strict = StrictJson(reply);
    // Not null-terminated: text after the root value is no error.
    JsonTree root(nullptr, &cJSON_Delete);
    {
        std::lock_guard<std::mutex> oneAtATime(parseLock);
        root.reset(cJSON_ParseWithLengthOpts(strict.data(), strict.size(), nullptr, false));
    }
    if (!cJSON_IsObject(root.get())) root.reset();
    return root;
}

// The member `name` of an object, by exact case. Of two members of that
// name the later counts, as it always has; the library's own look-up would
// find the first.
const cJSON* Member(const cJSON* object, const char* name) {
    if (!cJSON_IsObject(object)) return nullptr;
    const cJSON* found = nullptr;
    const cJSON* member = nullptr;
    cJSON_ArrayForEach(member, object) {
        if (member->string && std::strcmp(member->string, name) == 0) found = member;
    }
    return found;
}

// A string member's text. The library keeps strings as C strings, so one
// holding \u0000 ends there, as every field the text goes into would.
std::optional<std::string> StringMember(const cJSON* object, const char* name) {
    const cJSON* member = Member(object, name);
    if (!cJSON_IsString(member) || !member->valuestring) return std::nullopt;
    return std::string(member->valuestring);
}

std::optional<std::string> DataMember(const cJSON* root, const char* member) {
    return StringMember(Member(root, "data"), member);
}

}  // namespace

AccountInterface AccountInterface::FromSettings(const GlobalSettings& s) {
    return {s.urlplatform, s.platform, s.gkey, s.skey, s.sign};
}

std::optional<std::string> ServerKeyOfGameUrl(const std::string& gameUrl) {
    static const std::string kKey = "skey=";
    size_t start = gameUrl.find(kKey);
    if (start == std::string::npos) return std::nullopt;
    start += kKey.size();
    size_t end = gameUrl.find('&', start);
    if (end == std::string::npos) return std::nullopt;
    return gameUrl.substr(start, end - start);
}

std::string SignatureInput(const AccountInterface& a, const std::string& type) {
    return a.platform + a.gkey + a.skey + type + "#" + a.sign;
}

std::string SignedRequestUrl(const AccountInterface& a, const std::string& type) {
    Ccommon md5;
    std::string signature = md5.MD5String(SignatureInput(a, type).c_str());
    return a.urlplatform + "?platform=" + a.platform + "&gkey=" + a.gkey + "&skey=" + a.skey + "&type=" + type +
           "&sign=" + signature;
}

std::string ServerNameRequestUrl(const AccountInterface& a, const std::string& rawServerKey) {
    return a.urlplatform + rawServerKey;
}

std::optional<std::string> UserNameFromReply(const std::string& reply) {
    JsonTree root = ParseObject(reply);
    if (!root) return std::nullopt;
    std::optional<std::string> errorNumber = StringMember(root.get(), "errno");
    if (!errorNumber || AtoiValue(errorNumber->c_str()) != 0) return std::nullopt;
    return DataMember(root.get(), "user_name");
}

std::optional<std::string> DataMemberFromReply(const std::string& reply, const char* member) {
    JsonTree root = ParseObject(reply);
    if (!root) return std::nullopt;
    return DataMember(root.get(), member);
}

std::optional<std::string> ServerNameFromReply(const std::string& reply) {
    JsonTree root = ParseObject(reply);
    if (!root) return std::nullopt;
    return StringMember(root.get(), "servername");
}
