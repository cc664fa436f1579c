#pragma once
// What page script asks of the game window through window.external: the
// decoding of JsCallClient's arguments, and which texts the page may make
// the customer-service button open.
#include <optional>
#include <string>
#include <vector>

#include "config/config_records.h"

// One script argument as the bridge receives it.
struct ScriptValue {
    enum Kind { kInteger, kString, kOther };
    Kind kind = kOther;
    long long integer = 0;  // kInteger
    std::wstring text;      // kString
};

// What of a script string the windows ever use: their text fields hold 255
// bytes and a zero, and every character takes at least one byte, so a
// longer text fits none (command 4 and 6 refuse it, a GM's name is cut).
// Only this much is copied, before any conversion: a page passing a
// gigabyte would otherwise make the copy throw inside the script engine's
// call on the 32-bit build.
constexpr size_t kScriptTextLimit = 256;
std::wstring BoundedScriptText(const wchar_t* text, size_t length);

enum JsCommand {
    kJsCloseNow = 1,      // end the game window, no confirmation, no restart
    kJsRestart = 2,       // start a new instance, then end
    kJsServiceLink = 4,   // the text becomes the customer-service link
    kJsTitleSuffix = 6,   // the title becomes title + "-" + the text
};

struct JsClientCall {
    int command = 0;                  // 0: nothing to do
    std::optional<std::wstring> text; // the second argument when it is a string
};

// Decodes JsCallClient's arguments, given in script order. The command is
// the first argument: an integer as it is, a string by its first
// character when that is a decimal digit, anything else 0. Script numbers
// arrive as other kinds than kInteger, so pages pass the command as a
// digit string.
JsClientCall DecodeJsCallClient(const std::vector<ScriptValue>& arguments);

// The schemes page script may give the customer-service link: http and
// https, the scheme of the deployer's own configured link (the first
// type-12 button's url) and the deployer's linkSchemes (the chat programs
// players use for customer service). Lower case.
std::vector<std::string> ServiceLinkSchemes(const std::vector<GameButtonItem>& buttons,
                                            const std::vector<std::string>& linkSchemes);

// Schemes never taken from page script, even when listed: through them the
// shell runs local programs, opens files, folders or shares, searches, or
// script runs.
bool IsRefusedLinkScheme(const std::string& scheme);

// Whether page script may make the customer-service button open `text`
// with the shell: an address whose scheme is one of `allowedSchemes` and
// not a refused one, with something after the scheme and no control
// character. Text without a scheme, local and relative paths, drive
// letters and UNC paths never are.
bool IsAcceptableServiceLink(const std::string& text, const std::vector<std::string>& allowedSchemes);

// Whether a title button opens its configured url through the shell when
// clicked: a link button (type 1) only an address of http, https or a
// scheme of the deployer's linkSchemes (never "_blank", a file or a
// program's name, which the shell would look for in the working folder);
// the customer-service button (type 12) its url as the deployer wrote it;
// no other button.
bool TitleButtonOpensLink(const GameButtonItem& button, const std::vector<std::string>& linkSchemes);

// The title text after command 6: the configured title, "-" and the text,
// cut to the 255 bytes of the title field at a whole character.
std::string TitleWithSuffix(const char* title, const std::string& suffix);
