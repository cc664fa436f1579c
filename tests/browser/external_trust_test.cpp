// Which documents may reach window.external.
#include "browser/external_trust.h"

#include <gtest/gtest.h>

#include <iterator>

#include "config/client_config.h"

namespace {

// A result is the host in lower case, without scheme, user part, port, path, query, fragment or
// closing dot. Text with no scheme followed by "//" has no host and gives the empty string, which
// callers must treat as no host at all.
TEST(HostOfUrl, TakesTheHostAlone) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://Game.Example.com/play?x=1", "game.example.com"},
        {"https://user:pw@host.test:8443/a", "host.test"},
        {"http://host.test:80", "host.test"},
        {"http://host.test#frag", "host.test"},
        {"http://host.test?q", "host.test"},
        {"http://evil.test\\@good.test/", "evil.test"},
        {"http://a@b@evil.test/", "evil.test"},
        {"http://[::1]:8080/x", "[::1]"},
        {"http://host.test./", "host.test"},
        {"about:blank", ""},
        {"javascript:alert(1)", ""},
        {"/relative/path", ""},
        {"", ""},
        {"://nohost", ""},
    };
    // The address goes into the message because a failure in a loop would not otherwise tell which
    // row it was.
    for (const auto& [url, host] : cases) EXPECT_EQ(HostOfUrl(url), host) << url;
}

// One document address and the verdict expected under the trust that TrustRule's test builds; the
// name only labels a failure.
struct TrustCase {
    const char* name;
    const char* document;
    bool allowed;
};

// The owner opened http://game.example.com/play; the login host is game.localhost.
const TrustCase kTrust[] = {
    {"the page the owner opened", "http://game.example.com/play?server=3", true},
    {"same host, other path and port", "https://GAME.example.com:8443/frame.html", true},
    {"the login host", "http://game.localhost/login", true},
    {"a subdomain of the login host", "http://passport.game.localhost/login?x", true},
    {"a host that merely ends like the login host", "http://evilgame.localhost/", false},
    {"the login host as a user name", "http://game.localhost@evil.test/", false},
    {"a sibling of the opened host", "http://other.example.com/", false},
    {"a foreign frame", "http://ads.tracker.test/frame", false},
    {"after a cross-site navigation", "https://elsewhere.test/", false},
    {"a blank document", "about:blank", false},
    {"no address", "", false},
    // Web documents only: a share or a file of a trusted host is not its site.
    {"a share named after the login host", "file://game.localhost/share/page.html", false},
    {"a share named after the opened host", "FILE://game.example.com/share/page.html", false},
    {"an ftp document of the opened host", "ftp://game.example.com/page.html", false},
    {"a scheme written in capitals", "HTTPS://game.example.com/play", true},
};

// Holds no state: every row of kTrust runs as its own test with a newly built ExternalTrust, so no
// row can depend on another.
class TrustRule : public testing::TestWithParam<TrustCase> {};

// The two sources of trust differ in reach. The constructor's login host covers its subdomains,
// while TrustHostOf adds just the host of the address it is given. Port and path play no part, but
// the scheme must be http or https.
TEST_P(TrustRule, AllowsOnlyOwnAndLoginHosts) {
    ExternalTrust trust("game.localhost");
    trust.TrustHostOf("http://game.example.com/play");
    // The address has no host. Were the empty host stored, the rows for a blank document and for
    // no address could match it.
    trust.TrustHostOf("about:blank");  // adds nothing
    EXPECT_EQ(trust.Allows(GetParam().document), GetParam().allowed) << GetParam().name;
}

// With no name generator the tests are numbered by their row in kTrust, counted from 0.
INSTANTIATE_TEST_SUITE_P(, TrustRule, testing::ValuesIn(kTrust));

// An empty login host must count as none. Taken as a suffix, it would match every host.
TEST(ExternalTrust, NothingIsTrustedBeforeTheOwnerNavigates) {
    ExternalTrust trust("");
    EXPECT_FALSE(trust.Allows("http://game.example.com/"));
    EXPECT_FALSE(trust.Allows("http://localhost/"));
}

// The match is made at a label border and ignores case: "s12.games.example.net" ends in
// ".games.example.net", while "evilgames.example.net" merely ends in the same letters.
TEST(ExternalTrust, TrustedDomainsCoverTheirSubdomainsOnly) {
    ExternalTrust trust("");
    trust.TrustDomain("Games.Example.NET");
    EXPECT_TRUE(trust.Allows("http://games.example.net/frame"));
    EXPECT_TRUE(trust.Allows("https://s12.games.example.net:8080/play"));
    EXPECT_FALSE(trust.Allows("http://evilgames.example.net/"));
    EXPECT_FALSE(trust.Allows("http://example.net/"));
    EXPECT_FALSE(trust.Allows("http://games.example.net.evil.test/"));
}

// A bad entry is dropped, not repaired. One of the addresses below would pass if "*" acted as a
// wildcard, if a leading dot meant a suffix, or if a scheme or closing slash were stripped.
TEST(ExternalTrust, TextsThatAreNoHostNamesTrustNothing) {
    ExternalTrust trust("");
    for (const char* text : {"", "*", ".example.net", "http://games.example.net", "games..example.net",
                             "-games.example.net", "games.example.net/"})
        trust.TrustDomain(text);
    EXPECT_FALSE(trust.Allows("http://games.example.net/"));
    EXPECT_FALSE(trust.Allows("http://x.example.net/"));
}

// A single label in trustedHosts would trust a whole top-level domain.
TEST(ExternalTrust, SingleLabelsTrustNothing) {
    ExternalTrust trust("");
    for (const char* label : {"cn", "COM", "localhost", "cn."}) trust.TrustDomain(label);
    // Each document lies under one of the labels above, or is that label, so storing any of them
    // would show here.
    for (const char* document : {"http://www.example.cn/", "http://example.com/", "http://localhost/"})
        EXPECT_FALSE(trust.Allows(document)) << document;
    trust.TrustDomain("example.cn");  // two labels: the deployer's (pack refuses public suffixes)
    EXPECT_TRUE(trust.Allows("http://www.example.cn/"));
}

// The two-label rule belongs to TrustDomain. The constructor takes "localhost", which TrustDomain
// refuses in the test above.
TEST(ExternalTrust, TheLoginHostCountsEvenAsASingleLabel) {
    ExternalTrust trust("localhost");  // a test platform's build setting
    EXPECT_TRUE(trust.Allows("http://localhost/login"));
    EXPECT_FALSE(trust.Allows("http://example.com/"));
}

// The scheme comes back in lower case. It must start with a letter and hold no blank, so "1http"
// and "ht tp" give nothing. A single letter before the colon is a drive, not a scheme.
TEST(SchemeOfUrl, TakesTheSchemeAlone) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://a/", "http"}, {"HTTPS://a/", "https"}, {"tencent://message/", "tencent"},
        {"ms-settings:x", "ms-settings"}, {"a+b.c-d:x", "a+b.c-d"}, {"C:\\x.exe", ""},
        {"\\\\host\\share", ""}, {"1http://a/", ""}, {"ht tp://a/", ""}, {"/path", ""}, {"", ""},
    };
    for (const auto& [url, scheme] : cases) EXPECT_EQ(SchemeOfUrl(url), scheme) << url;
}

// The trust a deployment starts from: the login host, trustedHosts and the
// hosts of the deployer's own addresses, and nothing else it names.
TEST(DeploymentTrust, TheDeployersOwnHostsAndNoOthers) {
    // Every address has a host of its own, so each row below can be allowed only through the key
    // it stands for. The counts must cover the numbered sections, or those would not be read.
    const std::string text =
        "[global]\nlinkCount=2\nserverCount=2\n"
        "firstUrl=http://first.example.com/play\n"
        "logoutUrl=https://logout.example.com/login?out=1\n"
        "trustedHosts=pay.example.org\n"
        "urlplatform=http://api.example.net/user?sid=\n"
        "[link1]\ntype=4\nurl=http://login.example.com/index\n"
        "[link2]\ntype=1\nurl=http://forum.example.com/\n"
        "[server1]\nname=s1\nurl=http://s1.example.com/play?skey=1\n"
        "[server2]\nname=s2\nurl=http://s2.example.com:8080/play?skey=2\n";
    CClientConfig config;
    ASSERT_GE(config.LoadData(text.data(), text.size()), 0);
    ASSERT_TRUE(config.ReadSettings());
    ExternalTrust trust = DeploymentTrust(config, "game.localhost");
    // The s2 row passes without the port its setting names. In the last row a trusted-looking word
    // in the query earns nothing, since only the host counts.
    const std::pair<const char*, bool> cases[] = {
        {"http://passport.game.localhost/login", true},  // the login host's domain
        {"http://login.example.com/frame", true},        // the web area's page
        {"http://first.example.com/play", true},         // firstUrl
        {"https://logout.example.com/", true},           // logoutUrl
        {"http://s1.example.com/play", true},            // the servers
        {"http://s2.example.com/play", true},
        {"https://www.pay.example.org/order", true},     // trustedHosts, with subdomains
        {"http://sub.login.example.com/", false},        // an address's host alone, not its subdomains
        {"http://forum.example.com/", false},            // a link button opens it in the shell
        {"http://api.example.net/", false},              // the account interface serves no pages
        {"http://elsewhere.example/?x=gameheader", false},
    };
    for (const auto& [document, allowed] : cases) EXPECT_EQ(trust.Allows(document), allowed) << document;
}

// Addresses as the browser gives them, in UTF-16. A code page that lacks a
// character turns it into "?", which would end the host early
// ("www.game.localhost?.evil.example" reads as the login host): the
// decision is made on the UTF-16 address, and anything but ASCII in its
// scheme, user part or host is never trusted.
TEST(ExternalTrust, DecidesOnTheUtf16AddressItself) {
    ExternalTrust trust("game.localhost");
    trust.TrustHostOf("http://game.example.com/play");
    trust.TrustDomain("xn--fiqs8s.example");  // an international name, as a browser sends it
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"http://www.game.localhost/login", true},
        {L"http://www.game.localhost/\u767b\u5f55?\u540d=\u2603#\u2603", true},  // only the path, query and fragment
        {L"http://www.game.localhost\u2603.evil.example/ad", false},                 // a snowman in the host
        {L"http://x.game.localhost\u00f1@evil.example/", false},                    // a user part
        {L"http://www.game.localhost\U0001F600.evil.example/", false},              // an emoji in a label
        {L"http://game.example.com\u3002evil.example/", false},                      // an ideographic full stop
        {L"\uff48ttp://game.example.com/play", false},                              // a full-width scheme letter
        {L"http://\u4e2d\u56fd.example/", false},                                  // not punycode: no
        {L"http://www.xn--fiqs8s.example/", true},                                   // punycode: as listed
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(trust.Allows(std::wstring(cases[i].first)), cases[i].second) << "case " << i;
    const wchar_t withZero[] = L"http://game.localhost\0.evil.example/";
    EXPECT_FALSE(trust.Allows(std::wstring(withZero, std::size(withZero) - 1)));
}

TEST(ExternalTrust, AHostInAnotherScriptJoinsNothing) {
    ExternalTrust trust("");
    trust.TrustHostOf("http://\xd6\xd0\xb9\xfa.example/play");  // GBK bytes of a Chinese label
    EXPECT_FALSE(trust.Allows("http://\xd6\xd0\xb9\xfa.example/play"));
}

// An address in UTF-16 trusts the host that address names, read from it
// and not from a code page's bytes (in GBK, "\u4e02" is 0x81 0x40, whose
// trail byte is an "@" that would end a user part), and one holding
// anything but ASCII in its scheme, user part or host trusts nothing.
TEST(ExternalTrust, AUtf16AddressTrustsTheHostItNames) {
    struct Case {
        const wchar_t* url;
        const char* trusted;  // a document that is then trusted, or null
        const char* untrusted;
    } cases[] = {
        {L"http://s1.game.example:8080/play?skey=7&n=\u2603", "http://s1.game.example/", "http://game.example/"},
        {L"http://www.evil\u4e02victim.example/play", nullptr, "http://victim.example/"},
        {L"http://user\u00f1@victim.example/play", nullptr, "http://victim.example/"},
        {L"about:blank", nullptr, "http://localhost/"},
    };
    for (const Case& c : cases) {
        ExternalTrust trust;
        trust.TrustHostOf(std::wstring(c.url));
        if (c.trusted) EXPECT_TRUE(trust.Allows(std::string(c.trusted))) << c.trusted;
        EXPECT_FALSE(trust.Allows(std::string(c.untrusted))) << c.untrusted;
        EXPECT_FALSE(trust.Allows(std::wstring(L"http://www.evil\u4e02victim.example/")));
    }
}

TEST(HostAndPathContain, NotInTheQueryOrFragment) {
    const std::wstring marker = L".game.localhost/login";
    EXPECT_TRUE(HostAndPathContain(L"http://www.game.localhost/login?from=play", marker));
    EXPECT_TRUE(HostAndPathContain(L"http://passport.game.localhost/login", marker));
    EXPECT_FALSE(HostAndPathContain(L"http://ads.example/x?r=.game.localhost/login", marker));
    EXPECT_FALSE(HostAndPathContain(L"http://ads.example/x#.game.localhost/login", marker));
    EXPECT_FALSE(HostAndPathContain(L"http://ads.example/x#?.game.localhost/login", marker));
    EXPECT_FALSE(HostAndPathContain(L"", marker));
}

// A single label is a valid name here, though TrustDomain asks for more. A closing dot is refused,
// although HostOfUrl drops one from an address.
TEST(IsHostName, TakesDnsNamesOnly) {
    for (const char* good : {"localhost", "game.localhost", "s1.games-cn.example.com", "127.0.0.1", "a"})
        EXPECT_TRUE(IsHostName(good)) << good;
    for (const char* bad : {"", "games..example", ".example", "example.", "-a.example", "a-.example",
                            "ex ample.com", "example.com:80", "user@example.com", "*.example.com", "例子.com"})
        EXPECT_FALSE(IsHostName(bad)) << bad;
    // DNS allows a label 63 characters, so the pair tests both sides of that limit.
    EXPECT_TRUE(IsHostName(std::string(63, 'a') + ".com"));
    EXPECT_FALSE(IsHostName(std::string(64, 'a') + ".com"));
}

}  // namespace
