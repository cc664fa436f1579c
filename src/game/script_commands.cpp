#include "game/script_commands.h"

#include <algorithm>
#include <cctype>

#include "config/fixed_text.h"

namespace {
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

bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsSchemeCharacter(char c) {
    return IsAsciiAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}
}  // namespace

JsClientCall DecodeJsCallClient(const std::vector<ScriptValue>& arguments) {
    JsClientCall call;
    if (arguments.empty()) return call;
    call.command = CommandOf(arguments[0]);
    if (arguments.size() >= 2 && arguments[1].kind == ScriptValue::kString) call.text = arguments[1].text;
    return call;
}

bool IsAcceptableServiceLink(const std::string& text) {
    // A scheme: a letter, then letters, digits, "+", "-" or "."; then ":".
    // One letter before the colon is a drive ("C:\..."), not a scheme.
    size_t colon = text.find(':');
    if (colon == std::string::npos || colon < 2 || !IsAsciiAlpha(text[0])) return false;
    if (!std::all_of(text.begin(), text.begin() + long(colon), IsSchemeCharacter)) return false;
    std::string scheme = Lower(text.substr(0, colon));
    // Schemes through which the shell runs local programs, searches or opens
    // shares, or through which script runs: never from page script.
    static const char* const kRefused[] = {"file",      "shell",        "javascript", "vbscript", "mk",
                                           "its",       "ms-its",       "hcp",        "ms-msdt",  "search",
                                           "search-ms", "ms-officecmd", "ms-word",    "ms-excel", "ms-powerpoint",
                                           "ms-access", "ms-visio",     "ms-project", "ms-publisher"};
    for (const char* refused : kRefused)
        if (scheme == refused) return false;
    // Something must follow the scheme, and no control character may hide in it.
    if (colon + 1 >= text.size()) return false;
    return std::none_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

std::string TitleWithSuffix(const char* title, const std::string& suffix) {
    std::string joined = std::string(title) + "-" + suffix;
    char field[256];
    CopyToField(field, joined.c_str());
    return field;
}
