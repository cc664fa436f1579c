// The game window's account and server-name lookups, and the GM chat
// window's page lookup, against an account interface that misbehaves on
// purpose: the windows still open, within the lookups' time-outs, and a
// name or the chat page stays empty unless a reply gave one.
#include "loopback_server.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "game/game_window_fixture.h"
#include "game/gm_chat_window_win.h"

namespace {

// "星辰传说", the sample's title, in GBK.
const std::string kTitleGbk = "\xD0\xC7\xB3\xBD\xB4\xAB\xCB\xB5";
// The three requests share one deadline of 10 s (each wait bounded at 5 s
// within it): a server that stalls them all ends them at 10 s. Without the
// bounds, WinINet's own waits (30 s and more each) would take well past this.
constexpr DWORD kMostSetUpMs = 10000 + 5000;
// What each request would answer when it behaves: the player, the server and the chat page.
const char kFullReply[] =
    R"({"errno":"0","data":{"user_name":"p1","gsurl":"http://127.0.0.1:1/gm"},"servername":"S1"})";

struct Opened {
    std::string accountName;
    std::string serverName;
    std::string titleText;
    bool setUp = false;
    bool chatWindow = false;
    bool chatPage = false;
    DWORD setUpMs = 0;
};

// Opens the game window with `urlplatform` as the account interface and a
// page that goes nowhere, and returns what its set-up found.
Opened OpenGameWindow(const std::string& urlplatform) {
    std::unique_ptr<CClientConfig> config = LoadSampleConfig();
    GlobalSettings& s = config->Settings();
    std::strcpy(s.urlplatform, urlplatform.c_str());
    std::strcpy(s.platform, "p");
    std::strcpy(s.gkey, "g");
    std::strcpy(s.sign, "secretKEY");
    CGameDialog dialog(*config);
    dialog.SetPageUrl("http://127.0.0.1:1/game/play?skey=7&lang=zh");
    dialog.SetRestartProgram(L"C:\\no such folder\\restart.exe");  // nothing here restarts
    Opened opened;
    DWORD start = GetTickCount();
    // The window shows at once and fills in the names as they arrive: what
    // its set-up found is what it has when the lookups are over.
    PlayModal(dialog, {WaitUntil([&] { return dialog.AccountLookupsOver(); }, 30000), Do([&] {
                  opened.setUpMs = GetTickCount() - start;
                  // The chat window goes with the game window.
                  opened.chatWindow = dialog.GmChat() != nullptr;
                  opened.chatPage = opened.chatWindow && dialog.GmChat()->ChatPageFound();
              })});
    opened.accountName = dialog.AccountName();
    opened.serverName = dialog.ServerName();
    opened.titleText = dialog.TitleText();
    opened.setUp = dialog.IsSetUpDone();
    return opened;
}

void ExpectOpenedWithoutNames(const Opened& opened, const std::string& why) {
    EXPECT_TRUE(opened.setUp) << why;
    EXPECT_EQ(opened.accountName, "") << why;
    EXPECT_EQ(opened.serverName, "") << why;
    EXPECT_EQ(opened.titleText, kTitleGbk) << why;
    EXPECT_LT(opened.setUpMs, kMostSetUpMs) << why;
    EXPECT_TRUE(opened.chatWindow) << why;
    EXPECT_FALSE(opened.chatPage) << why;
}

struct FaultCase {
    const char* name;
    void (*misbehave)(LoopbackReply&);
    bool holdsTheServer = false;  // the test server serves no second request meanwhile
};

const FaultCase kFaults[] = {
    {"reset in the middle of the body", [](LoopbackReply& r) { r.resetMidBody = true; }},
    {"half the body, then silence past the time-outs", [](LoopbackReply& r) { r.stall = true; }, true},
    {"no answer at all", [](LoopbackReply& r) { r.silent = true; }, true},
    {"closed without a word", [](LoopbackReply& r) { r.closeAtOnce = true; }},
    {"500", [](LoopbackReply& r) { r.status = 500; }},
    {"a body far larger than any reply", [](LoopbackReply& r) { r.repeatTo = 4 << 20; }},
    {"invalid JSON", [](LoopbackReply& r) { r.body.pop_back(); }},  // the closing brace missing
    {"not UTF-8, not JSON", [](LoopbackReply& r) { r.body = std::string("\xFF\xFE\x00\xC0\x80<html>", 11); }},
};

class MisbehavingAccountInterface : public testing::TestWithParam<FaultCase> {};

TEST_P(MisbehavingAccountInterface, StillOpensTheWindowWithEmptyNames) {
    // Every request gets the same treatment.
    LoopbackReply reply{200, kFullReply};
    GetParam().misbehave(reply);
    LoopbackServer server(reply.status, reply.body);
    server.SetEveryReply(reply);
    ExpectOpenedWithoutNames(OpenGameWindow(server.Address("/api/")), GetParam().name);
    // Each request runs after a failed one (a stalled test server leaves
    // the later ones waiting unanswered in its queue).
    EXPECT_EQ(server.Requests(), GetParam().holdsTheServer ? 1 : 3);
}

INSTANTIATE_TEST_SUITE_P(, MisbehavingAccountInterface, testing::ValuesIn(kFaults), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

TEST(LookupFaults, NoServerListeningOpensTheWindowAtOnce) {
    unsigned short port;
    {
        LoopbackServer gone(200, "");
        port = gone.Port();
    }
    Opened opened = OpenGameWindow("http://127.0.0.1:" + std::to_string(port) + "/api/");
    ExpectOpenedWithoutNames(opened, "refused");
    EXPECT_LT(opened.setUpMs, 5000u) << "a refused connection fails at once";
}

TEST(LookupFaults, NamesThatAreNotUtf8AreShownWithoutTheirBrokenBytes) {
    LoopbackServer server(200, "{\"errno\":\"0\",\"data\":{\"user_name\":\"ab\xFF\xFE" "cd\"},\"servername\":\"S\xC0\x80" "1\"}");
    Opened opened = OpenGameWindow(server.Address("/api/"));
    EXPECT_TRUE(opened.setUp);
    // The readable parts stay; the broken bytes never reach the title band
    // as they came (GBK would read them as other characters).
    EXPECT_EQ(opened.accountName.substr(0, 2), "ab");
    EXPECT_EQ(opened.accountName.substr(opened.accountName.size() - 2), "cd");
    for (const std::string& name : {opened.accountName, opened.serverName})
        for (unsigned char c : name) EXPECT_LT(c, 0x80) << "a raw byte of the reply";
}

TEST(LookupFaults, ARedirectToAnotherHostIsFollowed) {
    // The other host: "localhost" rather than 127.0.0.1, on its own port.
    LoopbackServer other(200, R"({"errno":"0","data":{"user_name":"p2","gsurl":"http://127.0.0.1:1/gm"},"servername":"S2"})");
    LoopbackReply redirect{302, ""};
    redirect.location = "http://localhost:" + std::to_string(other.Port()) + "/elsewhere";
    LoopbackServer server(302, "");
    server.SetEveryReply(redirect);
    Opened opened = OpenGameWindow(server.Address("/api/"));
    EXPECT_TRUE(opened.setUp);
    EXPECT_EQ(opened.accountName, "p2");
    EXPECT_EQ(opened.titleText, kTitleGbk + "S2");
    EXPECT_TRUE(opened.chatPage);
    EXPECT_EQ(other.Requests(), 3);
}

TEST(LookupFaults, ARedirectToAFileIsNotFollowed) {
    LoopbackReply redirect{302, ""};
    redirect.location = "file:///C:/windows/win.ini";
    LoopbackServer server(302, "");
    server.SetEveryReply(redirect);
    ExpectOpenedWithoutNames(OpenGameWindow(server.Address("/api/")), "redirected to a file");
}

}  // namespace
