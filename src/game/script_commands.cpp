/*
 * Turns untrusted page input into small decisions for the game window: which command a script call
 * carries, which links may be opened, and what the title becomes. Link checks build on each other:
 * an allow list is gathered from fixed, configured and listed schemes, then an address must have a
 * scheme that is on it and not among the refused ones. The functions keep no state between calls
 * and report bad input through empty, zero or false results.
 */
#include "game/script_commands.h"

#include <algorithm>
#include <iterator>

#include "browser/external_trust.h"
#include "support/fixed_text.h"

namespace {
// Only the first character of a string counts, so "42" gives 4 and "x4" gives 0.
int CommandOf(const ScriptValue& value) {
    switch (value.kind) {
    case ScriptValue::kInteger:
        return int(value.integer);
    case ScriptValue::kString:
        if (!value.text.empty() && value.text[0] >= L'0' && value.text[0] <= L'9') return value.text[0] - L'0';
        return 0;
    default:
        return 0;
    }
}

constexpr int kLinkButtonType = 1;
constexpr int kServiceButtonType = 12;
}  // namespace

std::wstring BoundedScriptText(const wchar_t* text, size_t length) {
    if (!text) return {};
    // The limit is one more than the 255 bytes a field holds, so a text cut here is still too long
    // to fit.
    return std::wstring(text, std::min(length, kScriptTextLimit));
}

JsClientCall DecodeJsCallClient(const std::vector<ScriptValue>& arguments) {
    JsClientCall call;
    if (arguments.empty()) return call;
    call.command = CommandOf(arguments[0]);
    // A second argument of another kind leaves the text unset, which differs from an empty string.
    if (arguments.size() >= 2 && arguments[1].kind == ScriptValue::kString) call.text = arguments[1].text;
    return call;
}

std::vector<std::string> ServiceLinkSchemes(const std::vector<GameButtonItem>& buttons,
                                            const std::vector<std::string>& linkSchemes) {
    std::vector<std::string> schemes = {"http", "https"};
    // Only the first type-12 button counts; later ones add no scheme.
    auto configured = std::find_if(buttons.begin(), buttons.end(),
                                   [](const GameButtonItem& button) { return button.type == kServiceButtonType; });
    if (configured != buttons.end()) {
        std::string scheme = SchemeOfUrl(configured->url);
        if (!scheme.empty()) schemes.push_back(scheme);
    }
    for (const std::string& listed : linkSchemes) {
        // A listed text that is no bare scheme ("tencent://", "1qq") allows nothing.
        std::string scheme = SchemeOfUrl(listed + ":");
        if (!scheme.empty() && scheme.size() == listed.size()) schemes.push_back(scheme);
    }
    return schemes;
}

bool IsRefusedLinkScheme(const std::string& scheme) {
    static const char* const kRefused[] = {"file",      "shell",        "javascript", "vbscript", "mk",
                                           "its",       "ms-its",       "hcp",        "ms-msdt",  "search",
                                           "search-ms", "ms-officecmd", "ms-word",    "ms-excel", "ms-powerpoint",
                                           "ms-access", "ms-visio",     "ms-project", "ms-publisher"};
    // The comparison is exact, so the scheme must arrive in lower case.
    return std::any_of(std::begin(kRefused), std::end(kRefused),
                       [&](const char* refused) { return scheme == refused; });
}

bool TitleButtonOpensLink(const GameButtonItem& button, const std::vector<std::string>& linkSchemes) {
    if (button.type == kServiceButtonType) return true;
    // The empty button list keeps the type-12 button's own scheme from widening what a link button
    // may open.
    return button.type == kLinkButtonType && IsAcceptableServiceLink(button.url, ServiceLinkSchemes({}, linkSchemes));
}

bool IsAcceptableServiceLink(const std::string& text, const std::vector<std::string>& allowedSchemes) {
    std::string scheme = SchemeOfUrl(text);
    if (scheme.empty() || IsRefusedLinkScheme(scheme)) return false;
    if (std::find(allowedSchemes.begin(), allowedSchemes.end(), scheme) == allowedSchemes.end()) return false;
    // Something must follow the scheme, and no control character may hide in it.
    if (scheme.size() + 1 >= text.size()) return false;
    // Taking bytes as unsigned keeps those from 0x80 up from turning negative and counting as
    // control characters.
    return std::none_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

std::string TitleWithSuffix(const char* title, const std::string& suffix) {
    // The title must not be null; an empty suffix still leaves the hyphen, as in "Game-".
    std::string joined = std::string(title) + "-" + suffix;
    char field[256];
    CopyToField(field, joined.c_str());
    return field;
}
