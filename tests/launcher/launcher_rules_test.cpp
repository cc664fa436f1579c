// When the launcher hands over to the game, shows its page, and which keys
// it keeps from the dialog.
#include "launcher/launcher_rules.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The game page counts as reached once the configured text stands anywhere in the address, so a
// path and query around it do no harm: `gameheader` is found in `/gameheader.php?skey=7&x`. Case
// counts, so a configured text must be spelled as the server writes it.
TEST(ReachesGamePage, IsAnExactSubstringTest) {
    EXPECT_TRUE(ReachesGamePage(L"http://g.localhost/gameheader.php?skey=7&x", L"gameheader"));
    EXPECT_FALSE(ReachesGamePage(L"http://g.localhost/GameHeader.php", L"gameheader"));
    EXPECT_FALSE(ReachesGamePage(L"http://g.localhost/login", L"gameheader"));
    EXPECT_TRUE(ReachesGamePage(L"about:blank", L""));  // an empty text is in every address
}

// Wine's control gives the address as written, Internet Explorer as it
// writes it; the launcher's catch must hold for both.
TEST(NavigatedAddressForms, AreTheWrittenAndTheBrowsersOwn) {
    const struct {
        const wchar_t* written;
        std::vector<std::wstring> forms;
    } cases[] = {
        {L"HTTP://Login.Example.TEST", {L"HTTP://Login.Example.TEST", L"http://login.example.test/"}},
        {L"http://login.example.test?from=X", {L"http://login.example.test?from=X", L"http://login.example.test/?from=X"}},
        {L"http://login.example.test#Top", {L"http://login.example.test#Top", L"http://login.example.test/#Top"}},
        {L"http://LOGIN.example.test:8080/Path/Page?Q=A#F",
         {L"http://LOGIN.example.test:8080/Path/Page?Q=A#F", L"http://login.example.test:8080/Path/Page?Q=A#F"}},
        {L"https://login.example.test:443", {L"https://login.example.test:443", L"https://login.example.test/"}},
        {L"http://login.example.test:80/in", {L"http://login.example.test:80/in", L"http://login.example.test/in"}},
        {L"http://login.example.test:8/", {L"http://login.example.test:8/"}},
        {L"http://User:PW@Login.example.test/", {L"http://User:PW@Login.example.test/", L"http://User:PW@login.example.test/"}},
        {L"http://login.example.test/", {L"http://login.example.test/"}},
        {L"about:blank", {L"about:blank"}},
        {L"ABOUT:BLANK", {L"ABOUT:BLANK"}},
        {L"login.example.test", {L"login.example.test"}},
    };
    // Whole lists are compared, so a missing, surplus or reordered form fails, as does a duplicate
    // where both spellings agree.
    for (const auto& c : cases) EXPECT_EQ(NavigatedAddressForms(c.written), c.forms);
}

// The login page's own navigation, or a trusted frame of trusted documents
// up to the top, may lead the game window's trust to the game address; any
// other catch not.
TEST(CatchIsVouchedFor, TheLaunchersOwnNavigationOrTrustedDocumentsUpToTheTop) {
    ExternalTrust trust("game.localhost");
    // The login page lives on a host outside the game's domain, so its trust must be added before
    // the cases run. It goes by host: `login` has a query the registered address lacks and is
    // still trusted.
    trust.TrustHostOf("http://127.0.0.1:18080/login");
    const std::wstring login = L"http://127.0.0.1:18080/login?next=1";
    const std::wstring passport = L"http://passport.game.localhost/sso";
    const std::wstring advert = L"http://ads.example.net/banner";
    struct Case {
        const char* name;
        // True lets the catch through although the browser still shows `about:blank`, a location
        // that does not vouch when a frame reports it.
        bool launchersOwn;
        // The order runs from the navigating document outward and ends with the top one. A single
        // entry means the top document itself navigated; an empty list means the chain could not
        // be found and vouches for nothing. Each entry must be trusted: passport, advert, login
        // fails on the middle one.
        std::vector<std::wstring> locationsUpToTop;  // the navigating browser's first
        bool widens;
    } cases[] = {
        {"the launcher's own start address", true, {L"about:blank"}, true},
        {"the login page navigating its browser", false, {login}, true},
        {"a site the player went on to, navigating the browser", false, {L"http://ads.example.net/"}, false},
        {"a frame of the login host in the login page", false, {passport, login}, true},
        {"a frame of the deployer's login page in it", false, {L"http://127.0.0.1:18080/login?frame=1", login}, true},
        {"an advert's frame", false, {advert, login}, false},
        {"the login page framed by another site", false, {login, L"http://evil.example/"}, false},
        {"a login-host page in an advert's frame of the login page", false, {passport, advert, login}, false},
        {"trusted documents three deep", false, {passport, L"http://www.game.localhost/", login}, true},
        {"a trusted frame whose chain to the top is unknown", false, {}, false},
        {"a frame that is a share of a trusted host", false, {L"file://game.localhost/share/x.html", login}, false},
        {"a blank frame", false, {L"about:blank", login}, false},
        {"a frame that tells no address", false, {L"", login}, false},
        {"a host that a code page would cut short", false, {L"http://www.game.localhost\u2603.evil.example/", login},
         false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CatchIsVouchedFor(c.launchersOwn, c.locationsUpToTop, trust), c.widens) << c.name;
}

TEST(LauncherButtonOpensLink, OnlyLinkButtonsWithTheGameWindowsSchemes) {
    // The copy is bounded by the size of the `url` field and always ends in a zero; a longer
    // address in a new case would be cut.
    auto button = [](int type, const char* url) {
        LinkItem link;
        link.type = type;
        std::snprintf(link.url, sizeof link.url, "%s", url);
        return link;
    };
    // Neither http nor https is listed, yet both open: the list adds to the web schemes and does
    // not replace them.
    const std::vector<std::string> schemes = {"tencent"};
    struct Case {
        int type;
        const char* url;
        bool opens;
    } cases[] = {
        {LinkItem::kUrlButton, "http://www.example.com/forum", true},
        {LinkItem::kUrlButton, "HTTPS://www.example.com/pay?a=1;b=2", true},
        {LinkItem::kUrlButton, "tencent://message/?uin=1", true},  // listed by the deployer
        {LinkItem::kUrlButton, "_blank", false},                   // a program's name to the shell
        {LinkItem::kUrlButton, "", false},
        {LinkItem::kUrlButton, "file:///C:/Windows/notepad.exe", false},
        {LinkItem::kUrlButton, "C:\\Windows\\notepad.exe", false},
        {LinkItem::kUrlButton, "weixin://dl/chat", false},  // not listed
        {LinkItem::kMinimiseButton, "http://www.example.com/", false},
        {LinkItem::kMinimiseButton, "_blank", false},
        {LinkItem::kCloseButton, "_blank", false},
        {LinkItem::kCloseButton, "http://www.example.com/", false},
    };
    // Type and address are both printed because the same address occurs under several types with
    // different results.
    for (const Case& c : cases)
        EXPECT_EQ(LauncherButtonOpensLink(button(c.type, c.url), schemes), c.opens) << c.type << " " << c.url;
}

// An address is held back if it has `javascript` anywhere in it, not just as its scheme, which is
// why an ordinary http page with that word in its query does not reveal the page either.
TEST(RevealsLoginPage, NotForTheBlankPageOrScriptAddresses) {
    EXPECT_TRUE(RevealsLoginPage("http://www.game.localhost/login"));
    EXPECT_FALSE(RevealsLoginPage("about:blank"));
    EXPECT_FALSE(RevealsLoginPage("javascript:void(0)"));
    EXPECT_FALSE(RevealsLoginPage("http://x/?next=javascript"));
}

TEST(LauncherKeys, EnterAndEscapeGoToThePageFunctionKeysAndModifiedKeysAreSwallowed) {
    struct Case {
        // A Windows virtual-key code, not a character: F1 to F12 are 0x70 to 0x7B, and a letter
        // key has the code of its capital whether or not Shift is down.
        unsigned key;
        bool control, shift;
        // The expected answer of `ClassifyTranslucentKey`; `ClassifyControlKey` is checked
        // separately below the table.
        LauncherKey translucent;
    } cases[] = {
        {0x0D, false, false, LauncherKey::kToPage},
        {0x1B, false, false, LauncherKey::kToPage},
        {0x0D, true, false, LauncherKey::kToPage},  // Enter before the modifier rule
        {0x70, false, false, LauncherKey::kSwallow},
        {0x7B, false, false, LauncherKey::kSwallow},
        {0x7C, false, false, LauncherKey::kDefault},  // F13 is not among them
        {'A', true, false, LauncherKey::kSwallow},
        {'A', false, true, LauncherKey::kSwallow},
        {'A', false, false, LauncherKey::kDefault},
        {0x09, false, false, LauncherKey::kDefault},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyTranslucentKey(c.key, c.control, c.shift), c.translucent) << c.key;
    // This classifier is given no modifier state. It agrees with the other on Enter and Escape,
    // but leaves F1 to default handling where the other swallows it.
    EXPECT_EQ(ClassifyControlKey(0x0D), LauncherKey::kToPage);
    EXPECT_EQ(ClassifyControlKey(0x1B), LauncherKey::kToPage);
    EXPECT_EQ(ClassifyControlKey(0x70), LauncherKey::kDefault);
}

}  // namespace
