// The account and server-name lookups of the game window's set-up, against
// a loopback server playing the platform's account interface.
// The server brings winsock2.h, which must come before <windows.h>.
#include "loopback_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/game_window_fixture.h"
#include "game/gm_chat_window_win.h"
#include "game/script_commands.h"
#include "game/server_list_dialog_win.h"
#include "game/title_band_pixels.h"
#include "res/resource.h"

namespace {

// "星辰传说" (the sample's title), "玩家一" and "晨曦" in GBK.
const std::string kTitleGbk = "\xD0\xC7\xB3\xBD\xB4\xAB\xCB\xB5";
const std::string kPlayerGbk = "\xCD\xE6\xBC\xD2\xD2\xBB";
const std::string kDawnGbk = "\xB3\xBF\xEA\xD8";
// The same names in UTF-8, as the interface sends them.
const std::string kPlayerUtf8 = "\xE7\x8E\xA9\xE5\xAE\xB6\xE4\xB8\x80";
const std::string kDawnUtf8 = "\xE6\x99\xA8\xE6\x9B\xA6";

// platform=p, gkey=g, skey=s7 (from the game URL), type 1, signing key
// "secretKEY": md5("pgs71#secretKEY").
const std::string kAccountPath =
    "/api/?platform=p&gkey=g&skey=s7&type=1&sign=635b3911267b80b05943f07442711829";
const std::string kServerPath = "/api/7";
const std::string kChatPath = "/api/?platform=p&gkey=g&skey=s7&type=2&sign=b74465551ac2a43e9ea3912971809905";
// The lookups end by their deadline (10 s); a generous wait beyond it.
constexpr DWORD kLookupsOverMs = 30000;

class Lookups : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GetOEMCP(), 936u) << "the players' code page";
        config_ = LoadSampleConfig();
        recorder_ = RestartRecorder::Make(L"game-lookups");
    }

    // Opens the window against `server` and returns once its lookups are
    // over (and `whileOpen_` has run in it after them).
    void Open(LoopbackServer& server, const std::string& gameUrl = "") {
        Open(server.Address("/api/"), gameUrl.empty() ? server.Address("/game/play?skey=7&lang=zh") : gameUrl);
    }
    void Open(const std::string& urlplatform, const std::string& gameUrl) {
        Make(urlplatform, gameUrl);
        DWORD start = GetTickCount();
        std::vector<Step> steps{Do([&] { shownMs_ = GetTickCount() - start; }),
                                WaitUntil([&] { return dialog_->AccountLookupsOver(); }, kLookupsOverMs),
                                Do([&] { lookupsMs_ = GetTickCount() - start; })};
        steps.insert(steps.end(), whileOpen_.begin(), whileOpen_.end());
        PlayModal(*dialog_, steps);
    }
    // Makes the window (PlayModal runs it).
    void Make(const std::string& urlplatform, const std::string& gameUrl) {
        GlobalSettings& s = config_->Settings();
        std::strcpy(s.urlplatform, urlplatform.c_str());
        std::strcpy(s.platform, "p");
        std::strcpy(s.gkey, "g");
        std::strcpy(s.skey, "configured");
        std::strcpy(s.sign, "secretKEY");
        dialog_ = std::make_unique<CGameDialog>(*config_);
        dialog_->SetPageUrl(gameUrl);
        dialog_->SetRestartProgram(recorder_.path);
    }

    // The name lookups' requests, without the page host's own navigation
    // and the GM chat window's page lookup (type 2).
    static std::vector<std::string> InterfaceLines(LoopbackServer& server) {
        std::vector<std::string> lines;
        for (const std::string& line : server.RequestLines())
            if (line.find(" /api/") != std::string::npos && line.find("&type=2&") == std::string::npos)
                lines.push_back(line);
        return lines;
    }

    std::unique_ptr<CClientConfig> config_;
    RestartRecorder recorder_;
    std::unique_ptr<CGameDialog> dialog_;
    DWORD shownMs_ = 0;    // from the start to the window's first step
    DWORD lookupsMs_ = 0;  // from the start to the lookups' end
    std::vector<Step> whileOpen_;
};

LoopbackReply Json(const std::string& body) {
    LoopbackReply reply;
    reply.body = body;
    return reply;
}

TEST_F(Lookups, SignedRequestsByteForByteAndNamesInTheOemCodePage) {
    LoopbackServer server({{kAccountPath, Json(R"({"errno":"0","data":{"user_name":")" + kPlayerUtf8 + R"("}})")},
                           {kServerPath, Json(R"({"servername":")" + kDawnUtf8 + R"(","error":0})")}});
    Open(server);
    EXPECT_EQ(InterfaceLines(server),
              (std::vector<std::string>{"GET " + kAccountPath + " HTTP/1.1", "GET " + kServerPath + " HTTP/1.1"}));
    EXPECT_EQ(dialog_->AccountName(), kPlayerGbk);
    EXPECT_EQ(dialog_->ServerName(), kDawnGbk);
    EXPECT_EQ(dialog_->TitleText(), kTitleGbk + kDawnGbk);
    EXPECT_STREQ(config_->Settings().skey, "s7") << "the game URL's server key replaces the configured one";
    std::vector<std::string> lines = server.RequestLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "GET " + kChatPath + " HTTP/1.1"), 1)
        << "the chat page's request, signed as type 2";
    for (const std::string& line : server.RequestLines())
        EXPECT_EQ(line.find("secretKEY"), std::string::npos) << "the signing key never travels";
}

struct ReplyCase {
    const char* name;
    std::string accountReply;
    bool named;
};

class AccountReplies : public Lookups, public testing::WithParamInterface<ReplyCase> {};

TEST_P(AccountReplies, CountByErrnoAndData) {
    LoopbackServer server({{kAccountPath, Json(GetParam().accountReply)}, {kServerPath, Json("{}")}});
    Open(server);
    EXPECT_EQ(dialog_->AccountName(), GetParam().named ? "player1" : "") << GetParam().name;
    EXPECT_EQ(dialog_->TitleText(), kTitleGbk) << "no servername: the title alone";
}

INSTANTIATE_TEST_SUITE_P(, AccountReplies,
                         testing::Values(ReplyCase{"errno the string 0", R"({"errno":"0","data":{"user_name":"player1"}})", true},
                                         ReplyCase{"errno empty", R"({"errno":"","data":{"user_name":"player1"}})", true},
                                         ReplyCase{"errno the number 0", R"({"errno":0,"data":{"user_name":"player1"}})", false},
                                         ReplyCase{"data missing", R"({"errno":"0"})", false},
                                         ReplyCase{"data not an object", R"({"errno":"0","data":"player1"})", false},
                                         ReplyCase{"not JSON", "<html>502</html>", false}));

TEST_F(Lookups, A404OnTheFirstRequestStillRunsTheSecond) {
    LoopbackServer server({{kServerPath, Json(R"({"servername":"S1"})")}});  // the account path answers 404
    Open(server);
    EXPECT_EQ(InterfaceLines(server).size(), 2u);
    EXPECT_EQ(dialog_->AccountName(), "");
    EXPECT_EQ(dialog_->TitleText(), kTitleGbk + "S1");
}

TEST_F(Lookups, AGameUrlEndingWithItsKeyAsksTheBaseAlone) {
    LoopbackServer server({{"/api/", Json(R"({"servername":"S1"})")}});
    Open(server, server.Address("/game/play?lang=zh&skey=7"));
    std::vector<std::string> lines = InterfaceLines(server);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("&skey=configured&type=1&sign="), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "GET /api/ HTTP/1.1");
    EXPECT_STREQ(config_->Settings().skey, "configured");
}

TEST_F(Lookups, NoServerAtAllStillOpensTheWindow) {
    unsigned short port;
    {
        LoopbackServer gone(200, "");
        port = gone.Port();
    }
    std::string base = "http://127.0.0.1:" + std::to_string(port);
    Open(base + "/api/", base + "/game/play?skey=7&lang=zh");
    EXPECT_TRUE(dialog_->IsSetUpDone());
    EXPECT_EQ(dialog_->AccountName(), "");
    EXPECT_EQ(dialog_->TitleText(), kTitleGbk);
}

// --- The names in the title band ---------------------------------------------------------

// The sample's band in the maximised window: the title rectangle (titlex
// 150, titley 9, titleWidth 320, titleHeight 18) and the account name's box,
// 100 pixels wide, ending at the server-list button's x (480).
constexpr RECT kTitleBox{150, 9, 150 + 320, 9 + 18};
constexpr RECT kAccountBox{480 - 100, 9, 480, 9 + 18};
// From the logo's right edge (logx 8 + its 132 pixels) to past the hidden
// server-list button (480 + 22): nothing there but band, title and name.
constexpr RECT kBandRegion{140, 0, 520, 32};
// The band piece [gamePic2] lies at (10, 0) of the sheet, 32 rows high.
constexpr int kBandPieceX = 10;
constexpr int kBandPieceY = 0;
constexpr int kBandHeight = 32;
// DrawTitleText fills the title rectangle with this before drawing.
constexpr COLORREF kTitleFill = RGB(82, 7, 11);
constexpr COLORREF kTitleColour = RGB(255, 255, 255);  // titleColor=16777215

std::string Repeat(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) repeated += text;
    return repeated;
}

// "晨", "曦" and "玩" in UTF-8 and in GBK.
const std::string kMorningUtf8 = "\xE6\x99\xA8", kMorningGbk = "\xB3\xBF";
const std::string kSunlightUtf8 = "\xE6\x9B\xA6", kSunlightGbk = "\xEA\xD8";
const std::string kPlayUtf8 = "\xE7\x8E\xA9";

struct BandCase {
    const char* name;
    std::string userName;    // UTF-8, as the interface sends it; empty: no account reply
    std::string serverName;  // UTF-8; empty: no server-name reply
    std::string title;       // what the title rectangle shows, in GBK
    std::string account;     // what the account box shows, in GBK
};

void PrintTo(const BandCase& c, std::ostream* out) { *out << c.name; }

class TitleBand : public Lookups, public testing::WithParamInterface<BandCase> {};

// The band as shown is compared with the band piece's rows and the
// expected texts drawn over them by GDI with the window's font and rules:
// the title rectangle filled and its text vertically centred, then the
// account name right-aligned in its box.
TEST_P(TitleBand, ShowsTheTitleTheServerAndTheAccountNameInTheirBoxes) {
    const BandCase& c = GetParam();
    std::map<std::string, LoopbackReply> routes;  // the others answer 404
    if (!c.userName.empty())
        routes[kAccountPath] = Json(R"({"errno":"0","data":{"user_name":")" + c.userName + R"("}})");
    if (!c.serverName.empty()) routes[kServerPath] = Json(R"({"servername":")" + c.serverName + R"("})");
    LoopbackServer server(routes);
    BandPixels shown;
    whileOpen_ = {Do([&] {
        UpdateWindow(dialog_->Hwnd());
        shown = CaptureClient(dialog_->Hwnd(), kBandRegion);
    })};
    Open(server);
    EXPECT_EQ(dialog_->AccountName(), c.account);

    const std::vector<COLORREF> rows = BandRowsOfSheet(*config_, kBandPieceX, kBandPieceY, kBandHeight);
    const BandText title{kTitleBox, c.title, DT_VCENTER, kTitleColour, true, kTitleFill};
    const BandText account{kAccountBox, c.account, DT_VCENTER | DT_RIGHT, kTitleColour};
    const BandPixels expected = DrawBand(kBandRegion, rows, {title, account});
    const BandDifference difference = Compare(shown, expected);
    EXPECT_EQ(difference.count, 0) << c.name << ": first at (" << difference.first.x << ", " << difference.first.y
                                   << ")";

    // Each text puts ink into its own box, so the comparison sees it missing.
    BandText titleAlone = title;
    titleAlone.bytes = kTitleGbk;
    BandText noTitle = title;
    noTitle.bytes.clear();
    EXPECT_GT(Compare(DrawBand(kBandRegion, rows, {noTitle}), expected, kTitleBox).count, 0) << "the title";
    if (!c.serverName.empty()) {
        EXPECT_GT(Compare(DrawBand(kBandRegion, rows, {titleAlone, account}), expected, kTitleBox).count, 0)
            << "the server name after the title";
    }
    if (!c.account.empty()) {
        EXPECT_GT(Compare(DrawBand(kBandRegion, rows, {title}), expected, kAccountBox).count, 0) << "the account";
    }
}

INSTANTIATE_TEST_SUITE_P(
    , TitleBand,
    testing::Values(BandCase{"both names, sent in UTF-8, drawn in GBK", kPlayerUtf8, kDawnUtf8, kTitleGbk + kDawnGbk,
                             kPlayerGbk},
                    BandCase{"no names: the title alone, an empty box", "", "", kTitleGbk, ""},
                    // 126 + 1 characters of two bytes fill 254 of the field's 255;
                    // the next one does not fit whole and goes, with the rest.
                    BandCase{"a long account name, cut at a whole character",
                             Repeat(kMorningUtf8, 126) + kSunlightUtf8 + Repeat(kPlayUtf8, 40), "", kTitleGbk,
                             Repeat(kMorningGbk, 126) + kSunlightGbk}));

// Runs the thread's messages until `done` holds or ten seconds have passed.
bool PumpUntil(const std::function<bool()>& done) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > 10000) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG message;
        while (!done() && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return true;
}

// The game page's request leaves first: the lookups' thread starts only
// after the page host has navigated and the set-up's posted steps have run.
TEST_F(Lookups, BeginOnceThePageHostHasAskedForTheGamePage) {
    LoopbackServer server({});
    Make(server.Address("/api/"), server.Address("/game/play?skey=7&lang=zh"));
    ASSERT_TRUE(dialog_->Create());  // made and painted once, not yet run
    ASSERT_TRUE(PumpUntil([&] { return dialog_->Browser() != nullptr; }));
    EXPECT_EQ(dialog_->AccountLookupThread(), nullptr) << "started with the page host";
    ASSERT_TRUE(PumpUntil([&] { return dialog_->AccountLookupThread() != nullptr; }));
    EXPECT_TRUE(dialog_->IsSetUpDone()) << "the title buttons and the logo came first";
}

// --- The window does not wait for the platform ---------------------------------------------

// An event that holds a test server's reply until the test lets it go.
// Made before the server, so the server has ended when it goes.
class Hold {
public:
    Hold() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Hold() {
        Release();
        CloseHandle(event_);
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    HANDLE Get() const { return event_; }
    void Release() { SetEvent(event_); }

private:
    HANDLE event_;
};

const char kGamePageNowhere[] = "http://127.0.0.1:1/game/play?skey=7&lang=zh";
const std::string kChatPage = "http://127.0.0.1:1/gm/chat";

// The whole interface answering, the reply to `heldPath` held by `hold`.
std::map<std::string, LoopbackReply> HeldInterface(const std::string& heldPath, HANDLE hold) {
    std::map<std::string, LoopbackReply> routes{
        {kAccountPath, Json(R"({"errno":"0","data":{"user_name":")" + kPlayerUtf8 + R"("}})")},
        {kServerPath, Json(R"({"servername":")" + kDawnUtf8 + R"("})")},
        {kChatPath, Json(R"({"errno":"0","data":{"gsurl":")" + kChatPage + R"("}})")}};
    routes[heldPath].holdUntil = hold;
    return routes;
}

TEST_F(Lookups, TheWindowShowsWhileTheInterfaceHoldsItsReplyAndFillsInWhenItComes) {
    Hold hold;
    LoopbackServer server(HeldInterface(kAccountPath, hold.Get()));
    Make(server.Address("/api/"), kGamePageNowhere);
    BandPixels shown;
    bool chatPageFound = false;
    std::string chatPage;
    DWORD start = GetTickCount();
    PlayModal(*dialog_,
              {// Shown, with its page host and chat window, while the first reply is held.
               WaitUntil([&] { return IsShown(dialog_->Hwnd()) && dialog_->Browser() && dialog_->GmChat(); }),
               Do([&] {
                   shownMs_ = GetTickCount() - start;
                   EXPECT_EQ(server.Requests(), 1) << "the account request, unanswered";
                   EXPECT_FALSE(dialog_->AccountLookupsOver());
                   EXPECT_EQ(dialog_->AccountName(), "");
                   EXPECT_EQ(dialog_->TitleText(), kTitleGbk);
                   EXPECT_FALSE(dialog_->GmChat()->ChatPageFound());
                   hold.Release();
               }),
               WaitUntil([&] { return dialog_->AccountLookupsOver(); }, kLookupsOverMs),
               // What the screen shows now, without asking the window to paint.
               Do([&] {
                   shown = CaptureClient(dialog_->Hwnd(), kBandRegion);
                   // The chat window goes with the game window.
                   chatPageFound = dialog_->GmChat()->ChatPageFound();
                   chatPage = dialog_->GmChat()->ChatPageAddress();
               })});
    EXPECT_LT(shownMs_, 5000u) << "long before the lookups' deadline of 10 s";
    EXPECT_EQ(dialog_->AccountName(), kPlayerGbk);
    EXPECT_EQ(dialog_->TitleText(), kTitleGbk + kDawnGbk);
    EXPECT_TRUE(chatPageFound);
    EXPECT_EQ(chatPage, kChatPage);

    const std::vector<COLORREF> rows = BandRowsOfSheet(*config_, kBandPieceX, kBandPieceY, kBandHeight);
    const BandPixels expected =
        DrawBand(kBandRegion, rows,
                 {BandText{kTitleBox, kTitleGbk + kDawnGbk, DT_VCENTER, kTitleColour, true, kTitleFill},
                  BandText{kAccountBox, kPlayerGbk, DT_VCENTER | DT_RIGHT, kTitleColour}});
    const BandDifference difference = Compare(shown, expected);
    EXPECT_EQ(difference.count, 0) << "the late names in the band; first difference at (" << difference.first.x
                                   << ", " << difference.first.y << ")";
}

// Page script and the server list rewrite the title; a server name that
// arrives after them names the server the game started on, no longer the
// one the title is about.
struct RewriteCase {
    const char* name;
    void (*rewrite)(Lookups& test, CGameDialog& dialog);
    std::string title;  // expected from the configured "Stars-Legend"
};

void PrintTo(const RewriteCase& c, std::ostream* out) { *out << c.name; }

class TitleRewrite : public Lookups, public testing::WithParamInterface<RewriteCase> {};

TEST_P(TitleRewrite, IsNotOverwrittenByALateServerName) {
    const RewriteCase& c = GetParam();
    Hold hold;
    LoopbackServer server(HeldInterface(kServerPath, hold.Get()));
    // One server to switch to, and a title with a place for its name.
    config_->SetValue("global", "serverCount", "1");
    config_->SetValue("server1", "name", "Alpha");
    config_->SetValue("server1", "url", "http://127.0.0.1:1/game/play?skey=2&lang=zh");
    ASSERT_TRUE(config_->ReadSettings());
    std::strcpy(config_->Settings().title, "Stars-Legend");
    Make(server.Address("/api/"), kGamePageNowhere);
    std::string rewritten;
    PlayModal(*dialog_, {WaitUntil([&] { return !dialog_->AccountName().empty(); }), Do([&] {
                             EXPECT_EQ(dialog_->TitleText(), "Stars-Legend") << "the server name is still held";
                             c.rewrite(*this, *dialog_);
                         }),
                         WaitUntil([&] { return dialog_->TitleText() != "Stars-Legend"; }), Do([&] {
                             rewritten = dialog_->TitleText();
                             hold.Release();
                         }),
                         WaitUntil([&] { return dialog_->AccountLookupsOver(); }, kLookupsOverMs)});
    EXPECT_EQ(dialog_->ServerName(), kDawnGbk) << "the reply did arrive";
    EXPECT_EQ(rewritten, c.title) << c.name;
    EXPECT_EQ(dialog_->TitleText(), c.title) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    , TitleRewrite,
    testing::Values(
        RewriteCase{"page script's JsCallClient 6",
                    [](Lookups&, CGameDialog& dialog) {
                        VARIANT command = TextArgument(L"6"), suffix = TextArgument(L"S2");
                        EXPECT_EQ(CallAsScript(dialog.Bridge(), L"JsCallClient", {command, suffix}), S_OK);
                        VariantClear(&command);
                        VariantClear(&suffix);
                    },
                    TitleWithSuffix("Stars-Legend", "S2")},
        RewriteCase{"a switch in the server list",
                    [](Lookups&, CGameDialog& dialog) {
                        // The panel is made by its button's command.
                        SendMessageW(dialog.Hwnd(), WM_COMMAND, kTitleButtonCommandBase + kServerListButtonType, 0);
                        ASSERT_NE(dialog.ServerList(), nullptr);
                        HWND list = GetDlgItem(dialog.ServerList()->Hwnd(), IDC_SERVER_LIST);
                        SendMessageA(list, CB_SETCURSEL, 0, 0);
                        SendMessageW(dialog.ServerList()->Hwnd(), WM_COMMAND, IDC_SERVER_SWITCH, 0);
                    },
                    "Stars-Alpha--Legend"}));

TEST_F(Lookups, AWindowClosedWhileTheLookupsHangClosesAtOnceAndItsWorkerEnds) {
    Hold hold;  // not released while the window lives
    LoopbackServer server(HeldInterface(kAccountPath, hold.Get()));
    Make(server.Address("/api/"), kGamePageNowhere);
    HANDLE worker = nullptr;
    DWORD closing = 0;
    PlayModal(*dialog_, {WaitUntil([&] { return server.Requests() >= 1; }), Do([&] {
                             ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), dialog_->AccountLookupThread(),
                                                         GetCurrentProcess(), &worker, SYNCHRONIZE, FALSE, 0));
                             closing = GetTickCount();
                         })});
    dialog_.reset();  // ended by the player meanwhile: the window goes
    const DWORD closeMs = GetTickCount() - closing;
    ASSERT_NE(worker, nullptr);
    EXPECT_LT(closeMs, 3000u) << "the window does not wait for its worker";
    EXPECT_EQ(WaitForSingleObject(worker, 0), DWORD(WAIT_TIMEOUT)) << "the worker still waits for its reply";
    hold.Release();  // the reply comes to a window that is gone
    EXPECT_EQ(WaitForSingleObject(worker, 30000), DWORD(WAIT_OBJECT_0)) << "the worker ends";
    CloseHandle(worker);

    // And the next window asks and shows as usual.
    Open(server.Address("/api/"), kGamePageNowhere);
    EXPECT_EQ(dialog_->AccountName(), kPlayerGbk);
    EXPECT_EQ(dialog_->TitleText(), kTitleGbk + kDawnGbk);
}

// Each reply trickles in over about 4 s, inside each of its own limits
// (5 s for a wait, 10 s for a body); the three together would take 12 s.
TEST_F(Lookups, ThreeSlowRepliesEndTogetherAtTheOneDeadline) {
    auto slow = [](const std::string& body) {
        LoopbackReply reply = Json(body);
        reply.trickleMs = DWORD(4000 / body.size());
        return reply;
    };
    LoopbackServer server({{kAccountPath, slow(R"({"errno":"0","data":{"user_name":")" + kPlayerUtf8 + R"("}})")},
                           {kServerPath, slow(R"({"servername":")" + kDawnUtf8 + R"(","error":0})")},
                           {kChatPath, slow(R"({"errno":"0","data":{"gsurl":")" + kChatPage + R"("}})")}});
    bool chatWindow = false, chatPageFound = false;
    whileOpen_ = {Do([&] {
        chatWindow = dialog_->GmChat() != nullptr;
        chatPageFound = chatWindow && dialog_->GmChat()->ChatPageFound();
    })};
    Open(server.Address("/api/"), kGamePageNowhere);
    RecordProperty("lookupsMs", int(lookupsMs_));
    EXPECT_EQ(dialog_->AccountName(), kPlayerGbk) << "the first reply came in time";
    EXPECT_EQ(dialog_->TitleText(), kTitleGbk + kDawnGbk) << "and the second";
    EXPECT_TRUE(chatWindow);
    EXPECT_FALSE(chatPageFound) << "the third would have ended after the deadline";
    EXPECT_GE(lookupsMs_, 9000u);
    EXPECT_LT(lookupsMs_, 11500u) << "the lookups give up at 10 s, not when the third reply ends";
}

// A server that takes connections and never answers.
class SilentServer {
public:
    SilentServer() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        int length = sizeof address;
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        listen(socket_, 8);  // connections wait in the backlog, unanswered
    }
    ~SilentServer() {
        closesocket(socket_);
        WSACleanup();
    }
    std::string Address(const char* path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    SOCKET socket_;
    unsigned short port_ = 0;
};

TEST_F(Lookups, AServerThatNeverAnswersHoldsNeitherTheWindowNorTheLookupsPastTheirDeadline) {
    SilentServer server;
    Open(server.Address("/api/"), "http://127.0.0.1:1/game/play?skey=7&lang=zh");
    EXPECT_TRUE(dialog_->IsSetUpDone());
    EXPECT_EQ(dialog_->AccountName(), "");
    EXPECT_EQ(dialog_->TitleText(), kTitleGbk) << "the title alone, as it was";
    // The window never waited for the interface: it showed as at once.
    EXPECT_LT(shownMs_, 5000u);
    // Three requests of at most 5 s each would take 15 s: the lookups end
    // at their one deadline of 10 s.
    EXPECT_GE(lookupsMs_, 9000u);
    EXPECT_LT(lookupsMs_, 13000u);
    RecordProperty("shownMs", int(shownMs_));
    RecordProperty("lookupsMs", int(lookupsMs_));
}

// A certificate trusted by the current user of the test's own Wine prefix
// while the object lives; a helper process adds and removes it (this
// process must not have read the trusted roots before its first check).
class TrustedCertificate {
public:
    explicit TrustedCertificate(const std::string& derFile) : derFile_(derFile) { trusted_ = Run("add"); }
    ~TrustedCertificate() {
        if (trusted_) Run("remove");
    }
    bool Trusted() const { return trusted_; }

private:
    bool Run(const char* action) const {
        char self[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, self, MAX_PATH);
        std::string tool = self;
        tool = tool.substr(0, tool.rfind('\\')) + "\\root_certificate_tool.exe";
        std::string command = "\"" + tool + "\" " + action + " \"" + derFile_ + "\"";
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
            return false;
        WaitForSingleObject(process.hProcess, 30000);
        DWORD code = 1;
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return code == 0;
    }
    std::string derFile_;
    bool trusted_ = false;
};

TEST_F(Lookups, AnHttpsInterfaceIsReachedOnceItsCertificateIsTrusted) {
    const char* portFile = std::getenv("GAME_TLS_PORT_FILE");  // written by the server once it listens
    const char* certificate = std::getenv("GAME_TLS_CERTIFICATE");
    if (!portFile || !certificate) GTEST_SKIP() << "needs the TLS account server of the test setup";
    std::string port = ReadWholeFile(std::wstring(portFile, portFile + std::strlen(portFile)));
    ASSERT_GT(std::atoi(port.c_str()), 0) << "no port in " << portFile;
    TrustedCertificate trust(certificate);
    ASSERT_TRUE(trust.Trusted());
    std::string base = std::string("https://127.0.0.1:") + port;
    Open(base + "/api/", "http://127.0.0.1:1/game/play?skey=7&lang=zh");
    EXPECT_EQ(dialog_->AccountName(), "tls-player");
    EXPECT_EQ(dialog_->TitleText(), kTitleGbk + "TLS1");
}

}  // namespace
