// Which documents may reach window.external.
#include "browser/external_trust.h"

#include <gtest/gtest.h>

namespace {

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
    for (const auto& [url, host] : cases) EXPECT_EQ(HostOfUrl(url), host) << url;
}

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
};

class TrustRule : public testing::TestWithParam<TrustCase> {};

TEST_P(TrustRule, AllowsOnlyOwnAndLoginHosts) {
    ExternalTrust trust("game.localhost");
    trust.TrustHostOf("http://game.example.com/play");
    trust.TrustHostOf("about:blank");  // adds nothing
    EXPECT_EQ(trust.Allows(GetParam().document), GetParam().allowed) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(, TrustRule, testing::ValuesIn(kTrust));

TEST(ExternalTrust, NothingIsTrustedBeforeTheOwnerNavigates) {
    ExternalTrust trust("");
    EXPECT_FALSE(trust.Allows("http://game.example.com/"));
    EXPECT_FALSE(trust.Allows("http://localhost/"));
}

TEST(ExternalTrust, TrustedDomainsCoverTheirSubdomainsOnly) {
    ExternalTrust trust("");
    trust.TrustDomain("Games.Example.NET");
    EXPECT_TRUE(trust.Allows("http://games.example.net/frame"));
    EXPECT_TRUE(trust.Allows("https://s12.games.example.net:8080/play"));
    EXPECT_FALSE(trust.Allows("http://evilgames.example.net/"));
    EXPECT_FALSE(trust.Allows("http://example.net/"));
    EXPECT_FALSE(trust.Allows("http://games.example.net.evil.test/"));
}

TEST(ExternalTrust, TextsThatAreNoHostNamesTrustNothing) {
    ExternalTrust trust("");
    for (const char* text : {"", "*", ".example.net", "http://games.example.net", "games..example.net",
                             "-games.example.net", "games.example.net/"})
        trust.TrustDomain(text);
    EXPECT_FALSE(trust.Allows("http://games.example.net/"));
    EXPECT_FALSE(trust.Allows("http://x.example.net/"));
}

TEST(IsHostName, TakesDnsNamesOnly) {
    for (const char* good : {"localhost", "game.localhost", "s1.games-cn.example.com", "127.0.0.1", "a"})
        EXPECT_TRUE(IsHostName(good)) << good;
    for (const char* bad : {"", "games..example", ".example", "example.", "-a.example", "a-.example",
                            "ex ample.com", "example.com:80", "user@example.com", "*.example.com", "例子.com"})
        EXPECT_FALSE(IsHostName(bad)) << bad;
    EXPECT_TRUE(IsHostName(std::string(63, 'a') + ".com"));
    EXPECT_FALSE(IsHostName(std::string(64, 'a') + ".com"));
}

}  // namespace
