// window.external's JsCallClient: command decoding, the links page script
// may set, the title it may set.
#include "game/script_commands.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// The three helpers fill the members in the order kind, integer, text. The member that does not
// match the kind stays 0 or empty, so a decoder reading the wrong one would get a harmless-looking
// value rather than the expected one.
ScriptValue Text(const wchar_t* text) { return {ScriptValue::kString, 0, text}; }
ScriptValue Integer(long long value) { return {ScriptValue::kInteger, value, L""}; }
// Stands for a script value that is neither string nor integer. In first place it gives command 0,
// in second place no text.
ScriptValue Other() { return {ScriptValue::kOther, 0, L""}; }

// An empty optional in text means that no text was passed, which is a different result from an
// empty string.
struct DecodeCase {
    const char* name;
    std::vector<ScriptValue> arguments;
    int command;
    std::optional<std::wstring> text;
};

// The two positions decode independently: {"x1", "t"} gives command 0 yet keeps "t", and {"6", 2}
// keeps command 6 yet has no text.
const DecodeCase kDecode[] = {
    {"no argument", {}, 0, std::nullopt},
    {"digit string with a text", {Text(L"6"), Text(L"S2")}, 6, std::wstring(L"S2")},
    {"first digit only: 63 is 6", {Text(L"63")}, 6, std::nullopt},
    {"string not starting with a digit", {Text(L"x1"), Text(L"t")}, 0, std::wstring(L"t")},
    {"empty string", {Text(L"")}, 0, std::nullopt},
    {"an integer argument", {Integer(4), Text(L"http://a/")}, 4, std::wstring(L"http://a/")},
    {"a script number (another kind) is 0", {Other(), Text(L"S2")}, 0, std::wstring(L"S2")},
    {"the text must be a string", {Text(L"6"), Integer(2)}, 6, std::nullopt},
    {"the text must be a string, not a number kind", {Text(L"4"), Other()}, 4, std::nullopt},
    {"further arguments are ignored", {Text(L"1"), Text(L"a"), Text(L"b")}, 1, std::wstring(L"a")},
};

class JsCallClientDecoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(JsCallClientDecoding, TakesTheCommandAndText) {
    JsClientCall call = DecodeJsCallClient(GetParam().arguments);
    EXPECT_EQ(call.command, GetParam().command) << GetParam().name;
    EXPECT_EQ(call.text, GetParam().text) << GetParam().name;
}

// The empty first argument leaves the generated test names without a prefix. The rows are told
// apart by index there, which is why the assertions stream the row's own name.
INSTANTIATE_TEST_SUITE_P(, JsCallClientDecoding, testing::ValuesIn(kDecode));

struct LinkCase {
    const char* text;
    bool accepted;
};

// A refused row fails in one of three ways: its scheme is not listed, its scheme is refused even
// when listed, or the text is malformed. A drive path such as "c:/windows/notepad.exe" looks like
// scheme "c", and "http:" shows that an allowed scheme with nothing behind it is not enough.
const LinkCase kLinks[] = {
    {"http://kf.example.com/chat?uid=1;from=game", true},
    {"https://kf.example.com/", true},
    {"HTTPS://KF.EXAMPLE.COM/", true},
    {"tencent://message/?uin=10001&Site=game", true},  // listed by the deployer
    {"Tencent://message/?uin=10001", true},
    // Other protocol handlers on the player's machine: not allowed.
    {"mailto:service@example.com", false},
    {"steam://run/10", false},
    {"ms-settings:windowsupdate", false},
    {"someinstaller://install?pkg=x", false},
    {"tencentx://message/", false},
    {"file:///C:/Windows/system32/calc.exe", false},
    {"FILE://server/share/x.exe", false},
    {"shell:startup", false},
    {"C:\\Windows\\system32\\cmd.exe", false},
    {"c:/windows/notepad.exe", false},
    {"\\\\server\\share\\setup.exe", false},
    {"calc.exe", false},
    {"..\\tools\\run.bat", false},
    {"/usr/bin/x", false},
    {"", false},
    {" http://kf.example.com/", false},
    {"http:", false},
    {"1http://x/", false},
    {"ht tp://x/", false},
    {"http://x/\nC:\\x.exe", false},
    // Protocols through which the shell runs programs, searches shares or runs script.
    {"ms-msdt:/id PCWDiagnostic /skip force", false},
    {"search-ms:query=setup&crumb=location:\\\\host\\share", false},
    {"ms-officecmd:{\"id\":3}", false},
    {"ms-excel:ofe|u|\\\\host\\x.xlsx", false},
    {"javascript:alert(1)", false},
    {"VBScript:msgbox", false},
    {"ms-its:mhtml:file://C:\\x.mht", false},
};

class ServiceLinks : public testing::TestWithParam<LinkCase> {};

// A deployment that lists the messenger's scheme, and lists "file" and
// "shell" by mistake: those stay refused.
TEST_P(ServiceLinks, OnlyAllowedSchemesAndNeverALocalFile) {
    const std::vector<std::string> allowed = {"http", "https", "tencent", "file", "shell"};
    EXPECT_EQ(IsAcceptableServiceLink(GetParam().text, allowed), GetParam().accepted) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(, ServiceLinks, testing::ValuesIn(kLinks));

GameButtonItem Button(int type, const char* url) {
    GameButtonItem button;
    button.type = type;
    // The copy is bounded by the size of the url array and always terminated, so a longer address
    // would be cut instead of overrunning the field.
    std::snprintf(button.url, sizeof button.url, "%s", url);
    return button;
}

// The vectors are compared whole, so order counts: http and https, then the scheme of a configured
// button, then the listed ones. In the second row the type 1 button adds no "ftp", the first type
// 12 button adds "tencent" in lower case, and the second type 12 button adds nothing.
TEST(ServiceLinkSchemes, WebSchemesTheConfiguredLinksAndTheListedOnes) {
    using Schemes = std::vector<std::string>;
    struct Case {
        const char* name;
        std::vector<GameButtonItem> buttons;
        Schemes listed;
        Schemes expected;
    } cases[] = {
        {"nothing configured", {}, {}, {"http", "https"}},
        {"the first service button's scheme",
         {Button(1, "ftp://forum/"), Button(12, "Tencent://message/?uin=1"), Button(12, "weixin://dl/chat")},
         {},
         {"http", "https", "tencent"}},
        {"a configured address without a scheme adds none", {Button(12, "_blank")}, {}, {"http", "https"}},
        {"listed schemes, a text that is no scheme allowing nothing",
         {},
         {"weixin", "tencent://", "1qq"},
         {"http", "https", "weixin"}},
    };
    for (const Case& c : cases) EXPECT_EQ(ServiceLinkSchemes(c.buttons, c.listed), c.expected) << c.name;
}

// Feeds the result of ServiceLinkSchemes into IsAcceptableServiceLink, so it holds whichever of
// the two drops the refused scheme. Here "file" comes from a button and the other two from the
// listed schemes.
TEST(ServiceLinkSchemes, ARefusedSchemeStaysRefusedWhateverIsConfigured) {
    std::vector<std::string> schemes =
        ServiceLinkSchemes({Button(12, "file:///C:/service.html")}, {"search-ms", "ms-msdt"});
    for (const char* link : {"file:///C:/Windows/notepad.exe", "search-ms:query=x", "ms-msdt:/id x"})
        EXPECT_FALSE(IsAcceptableServiceLink(link, schemes)) << link;
    // Makes sure the refusals above do not come from a list that refuses everything.
    EXPECT_TRUE(IsAcceptableServiceLink("https://kf.example.com/", schemes));
}

// A link button opens only what the game window's links take; the
// service button its configured url as written; other buttons nothing.
TEST(TitleButtonOpensLink, LinkButtonsOnlyWithWebOrListedSchemes) {
    const std::vector<std::string> listed = {"tencent", "file"};
    struct Case {
        int type;
        const char* url;
        bool opens;
    } cases[] = {
        {1, "http://www.example.com/forum", true},
        {1, "HTTPS://pay.example.com/", true},
        {1, "tencent://message/?uin=1", true},
        {1, "_blank", false},                          // a program's name to the shell
        {1, "file:///C:/Windows/notepad.exe", false},  // refused even when listed
        {1, "C:\\Windows\\notepad.exe", false},
        {1, "", false},
        {12, "weixin://dl/chat", true},  // the deployer's own service link, as written
        {5, "http://www.example.com/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TitleButtonOpensLink(Button(c.type, c.url), listed), c.opens) << c.type << " " << c.url;
}

TEST(TitleWithSuffix, JoinsWithAHyphenAndKeepsTheField) {
    const std::string title = "\xD0\xC7\xB3\xBD";  // "星辰" in GBK
    EXPECT_EQ(TitleWithSuffix(title.c_str(), "S2"), title + "-S2");
    // The hyphen is added even when both parts are empty.
    EXPECT_EQ(TitleWithSuffix("", ""), "-");
    // 4 + 1 + 250 = 255 bytes fit; one GBK character more does not, and is not split.
    std::string suffix(250, 'a');
    EXPECT_EQ(TitleWithSuffix(title.c_str(), suffix).size(), 255u);
    // 4 + 1 + 249 = 254 bytes, and the last character needs two more, making 256. Filling byte 255
    // with its first half would leave a broken character, so the whole character is dropped and
    // the result has 254 bytes.
    std::string longer = std::string(249, 'a') + "\xBF\xCD";  // ends with a GBK character at bytes 254-255
    EXPECT_EQ(TitleWithSuffix(title.c_str(), longer), title + "-" + std::string(249, 'a'));
}

// A page may pass any length: only what a 256-byte field could ever hold
// is copied, so a text of a million characters costs no more than one of
// 256, and a text that cannot fit stays one that cannot fit.
TEST(BoundedScriptText, CopiesNoMoreThanAFieldCouldHold) {
    std::wstring huge(1000000, L'6');
    std::wstring bounded = BoundedScriptText(huge.c_str(), huge.size());
    EXPECT_EQ(bounded.size(), kScriptTextLimit);
    EXPECT_EQ(bounded, huge.substr(0, kScriptTextLimit));
    EXPECT_GT(bounded.size(), 255u) << "still too long for a 255-byte text, as the whole was";
    EXPECT_EQ(BoundedScriptText(L"S2", 2), L"S2");
    EXPECT_EQ(BoundedScriptText(nullptr, 5), L"");
    // The command is the first character: bounding never changes it.
    JsClientCall call = DecodeJsCallClient({{ScriptValue::kString, 0, BoundedScriptText(huge.c_str(), huge.size())}});
    EXPECT_EQ(call.command, 6);
}

}  // namespace
