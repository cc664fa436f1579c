// The game window and its page: window.external called as script calls it
// and handed only to documents of trusted hosts, right clicks handed to the
// page's script, completed documents revealing the page, refresh, cache
// clearing, and the commands that end the window.
// The server brings winsock2.h, which must come before <windows.h>.
#include "loopback_server.h"

#include <gtest/gtest.h>

#include <wininet.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "browser/login_host.h"
#include "com_doubles.h"
#include "game/game_dialog_callback_win.h"
#include "game/game_window_fixture.h"
#include "game/gm_chat_window_win.h"
#include "game/layout_win.h"
#include "game/title_band_pixels.h"
#include "platform/com_types_win.h"
#include "platform/shell_open_win.h"

namespace {

constexpr char kGameUrl[] = "http://127.0.0.1:1/game/play?skey=7&lang=zh";
// "星辰传说", the sample's title, and "一区" in GBK (code page 936).
const std::string kTitleGbk = "\xD0\xC7\xB3\xBD\xB4\xAB\xCB\xB5";
const std::string kFirstZoneGbk = "\xD2\xBB\xC7\xF8";

class GamePage : public testing::Test {
protected:
    void SetUp() override {
        config_ = LoadSampleConfig();
        recorder_ = RestartRecorder::Make(L"game-page");
        dialog_ = std::make_unique<CGameDialog>(*config_);
        dialog_->SetPageUrl(kGameUrl);
        dialog_->SetRestartProgram(recorder_.path);
    }

    HWND Button(int type) const { return dialog_->FindButtonByType(type)->Hwnd(); }
    HWND Host() const { return dialog_->Browser()->Hwnd(); }
    void Command(int id) const { PostMessageW(dialog_->Hwnd(), WM_COMMAND, WPARAM(id), 0); }
    IDispatch* External() const { return dialog_->Bridge(); }
    // Attaches the script double's document through a completed login frame.
    void AttachScriptDouble() {
        FireDocumentComplete(*dialog_, frame_.Dispatch(), L"http://passport.game.localhost/login?from=game");
    }

    std::unique_ptr<CClientConfig> config_;
    RestartRecorder recorder_;
    std::unique_ptr<CGameDialog> dialog_;
    ScriptDouble script_;
    FakeHtmlDocument document_{&script_};
    FakeDocumentFrame frame_{document_.Dispatch()};
};

// --- window.external ---------------------------------------------------------------

TEST_F(GamePage, ScriptFindsTheFourMethodsByTheirExactNames) {
    IDispatch* external = External();
    const std::pair<const wchar_t*, DISPID> methods[] = {
        {L"JsCallClient", 100}, {L"getGsName", 101}, {L"getNewMsg", 102}, {L"Is360Game", 103}};
    for (const auto& [name, expected] : methods) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        DISPID dispid = -1;
        EXPECT_EQ(external->GetIDsOfNames(IID_NULL, names, 1, 0, &dispid), S_OK) << name;
        EXPECT_EQ(dispid, expected) << name;
    }
    for (const wchar_t* unknown : {L"jscallclient", L"JsCallClient2", L"close", L""}) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(unknown)};
        DISPID dispid = -1;
        EXPECT_EQ(external->GetIDsOfNames(IID_NULL, names, 1, 0, &dispid), E_NOTIMPL) << "script reports its error";
        EXPECT_EQ(dispid, -1) << "nothing written";
    }
    // IUnknown and IDispatch only, counted as COM counts.
    void* object = nullptr;
    EXPECT_EQ(external->QueryInterface(IID_IDispatch, &object), S_OK);
    EXPECT_EQ(object, external);
    EXPECT_EQ(external->QueryInterface(IID_IWebBrowser2, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(external->Release(), 1u) << "the window's own reference is left";
    EXPECT_EQ(external->AddRef(), 2u);
    EXPECT_EQ(external->Release(), 1u);
}

TEST_F(GamePage, JsCallClientSixAppendsToTheTitleAndOnlyAsAString) {
    ASSERT_EQ(GetOEMCP(), 936u) << "the players' code page";
    PlayModal(*dialog_, {Do([&] {
        ASSERT_EQ(dialog_->TitleText(), kTitleGbk);
        // The number 6 (a script number), and the string 63 alone: nothing.
        EXPECT_EQ(CallAsScript(External(), L"JsCallClient", {NumberArgument(6), TextArgument(L"S2")}), S_OK);
        EXPECT_EQ(CallAsScript(External(), L"JsCallClient", {IntArgument(6), TextArgument(L"S2")}), S_OK);
        EXPECT_EQ(CallAsScript(External(), L"JsCallClient", {TextArgument(L"63")}), S_OK);
        EXPECT_EQ(CallAsScript(External(), L"JsCallClient", {}), S_OK);
        EXPECT_EQ(CallAsScript(External(), L"JsCallClient", {TextArgument(L"6"), IntArgument(2)}), S_OK);
        EXPECT_EQ(dialog_->TitleText(), kTitleGbk);
        // A text that does not fit 256 bytes: nothing.
        EXPECT_EQ(CallAsScript(External(), L"JsCallClient", {TextArgument(L"6"), TextArgument(std::wstring(300, L'x').c_str())}),
                  S_OK);
        EXPECT_EQ(dialog_->TitleText(), kTitleGbk);

        EXPECT_EQ(CallAsScript(External(), L"JsCallClient", {TextArgument(L"6"), TextArgument(L"\u4e00\u533a")}), S_OK);
        EXPECT_EQ(dialog_->TitleText(), kTitleGbk + "-" + kFirstZoneGbk);
        // VT_INT counts as an integer.
        EXPECT_EQ(CallAsScript(External(), L"JsCallClient", {IntArgument(6, VT_INT), TextArgument(L"S3")}), S_OK);
        EXPECT_EQ(dialog_->TitleText(), kTitleGbk + "-S3");
        // Arguments after the text are never read: a third that no
        // conversion could read (a string pointer into the first page of
        // memory) is left alone.
        Bstr text(L"S4");
        VARIANT lastFirst[3];
        for (VARIANT& argument : lastFirst) VariantInit(&argument);
        lastFirst[0].vt = VT_BSTR;
        lastFirst[0].bstrVal = reinterpret_cast<BSTR>(sizeof(void*));
        lastFirst[1].vt = VT_BSTR;
        lastFirst[1].bstrVal = text.Get();
        lastFirst[2].vt = VT_INT;
        lastFirst[2].intVal = 6;
        DISPID id = 0;
        LPOLESTR name = const_cast<LPOLESTR>(L"JsCallClient");
        ASSERT_EQ(External()->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK);
        DISPPARAMS params{lastFirst, nullptr, 3, 0};
        EXPECT_EQ(External()->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                                     nullptr),
                  S_OK);
        EXPECT_EQ(dialog_->TitleText(), kTitleGbk + "-S4");
    })});
}

// A page may rewrite its title many times a second: each rewrite paints
// the title's box alone, at once, and nothing else of the window, neither
// the title buttons nor the page.
TEST_F(GamePage, JsCallClientSixPaintsTheTitleBoxAloneAndAtOnce) {
    const RECT titleBox = ToRect(TitleRect(config_->Settings()));
    PlayModal(*dialog_, {WaitUntil([&] { return dialog_->IsSetUpDone(); }), Do([&] {
        UpdateWindow(dialog_->Hwnd());
        BandPixels before = CaptureClient(dialog_->Hwnd(), titleBox);
        PaintCounter paints;
        EXPECT_EQ(CallAsScript(External(), L"JsCallClient", {TextArgument(L"6"), TextArgument(L"S2")}), S_OK);
        // Read back before any message: the new title is on the screen already.
        BandPixels after = CaptureClient(dialog_->Hwnd(), titleBox);
        EXPECT_EQ(dialog_->TitleText(), kTitleGbk + "-S2");
        EXPECT_GT(Compare(before, after).count, 0) << "the box shows the new title at once";
        BandPixels expected = DrawBand(titleBox, std::vector<COLORREF>(size_t(titleBox.bottom - titleBox.top), RGB(82, 7, 11)),
                                       {BandText{titleBox, kTitleGbk + "-S2", DT_VCENTER, COLORREF(config_->Settings().titleColor),
                                                 true, RGB(82, 7, 11)}});
        BandDifference difference = Compare(after, expected);
        EXPECT_EQ(difference.count, 0) << "differs at (" << difference.first.x << ", " << difference.first.y << ")";
        // What the window's own messages would paint after it.
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        EXPECT_EQ(paints.Of(dialog_->Hwnd()), 0) << "the window's frame is not painted again";
        for (const auto& button : dialog_->Buttons())
            EXPECT_EQ(paints.Of(button->Hwnd()), 0) << "title button " << int(button->GetTag());
        EXPECT_EQ(paints.Of(Host()), 0) << "nor the page";
    })});
}

// A link button whose configured url is no web address (the "_blank" a
// deployer may copy from the launcher's buttons, a file) opens nothing:
// the shell would look for a program of that name in the working folder.
TEST_F(GamePage, ALinkButtonOpensOnlyAWebAddress) {
    std::vector<GameButtonItem*> links;
    for (GameButtonItem& item : config_->GameButtons())
        if (item.type == kLinkButtonType) links.push_back(&item);
    ASSERT_EQ(links.size(), 2u) << "the sample's two link buttons";
    std::snprintf(links[0]->url, sizeof links[0]->url, "%s", "_blank");
    const std::string kept = links[1]->url;
    ASSERT_EQ(kept.rfind("http", 0), 0u);
    PlayModal(*dialog_, {Do([&] {
        std::vector<std::string> opened;
        for (const auto& button : dialog_->Buttons())
            if (button->GetTag() == kLinkButtonType) opened.push_back(button->GetLinkUrl());
        EXPECT_EQ(opened, (std::vector<std::string>{"", kept}));
    })});
}

TEST_F(GamePage, JsCallClientFourSetsTheServiceLinkToAnAddressOnly) {
    // The deployer lets page script name the messenger's links.
    config_->SetValue("global", "linkSchemes", "tencent");
    ASSERT_TRUE(config_->ReadSettings());
    std::string configured;
    for (const GameButtonItem& item : config_->GameButtons())
        if (item.type == 12) configured = item.url;
    PlayModal(*dialog_, {Do([&] {
        auto link = [&] { return dialog_->FindButtonByType(12)->GetLinkUrl(); };
        ASSERT_EQ(link(), configured);
        for (const wchar_t* refused : {L"file:///C:/windows/system32/calc.exe", L"C:\\Windows\\notepad.exe",
                                       L"\\\\server\\share\\x.exe", L"calc.exe", L"shell:startup"}) {
            EXPECT_EQ(CallAsScript(External(), L"JsCallClient", {TextArgument(L"4"), TextArgument(refused)}), S_OK);
            EXPECT_EQ(link(), configured) << "refused";
        }
        EXPECT_EQ(CallAsScript(External(), L"JsCallClient",
                               {TextArgument(L"4"), TextArgument(L"http://kf.example.com/chat?uid=7;from=game")}),
                  S_OK);
        EXPECT_EQ(link(), "http://kf.example.com/chat?uid=7&from=game") << "semicolons become ampersands";
        EXPECT_EQ(CallAsScript(External(), L"JsCallClient",
                               {TextArgument(L"4"), TextArgument(L"tencent://message/?uin=10001")}),
                  S_OK);
        EXPECT_EQ(link(), "tencent://message/?uin=10001") << "a registered protocol";
        // Other commands change nothing.
        for (const wchar_t* other : {L"3", L"5", L"0", L"9", L"x"})
            EXPECT_EQ(CallAsScript(External(), L"JsCallClient", {TextArgument(other), TextArgument(L"http://a/")}), S_OK);
        EXPECT_EQ(link(), "tencent://message/?uin=10001");
        EXPECT_EQ(dialog_->TitleText(), kTitleGbk);
        EXPECT_TRUE(IsWindowVisible(dialog_->Hwnd()));
    })});
}

TEST_F(GamePage, JsCallClientOneEndsAtOnceWithoutARestart) {
    INT_PTR result = PlayModal(*dialog_, {Do([&] {
        EXPECT_EQ(CallAsScript(External(), L"JsCallClient", {TextArgument(L"1")}), S_OK);
        EXPECT_FALSE(FindMessageBox()) << "no confirmation";
    })});
    EXPECT_EQ(result, IDOK);
    EXPECT_FALSE(recorder_.AnythingRan()) << "no restart";
}

TEST_F(GamePage, JsCallClientTwoStartsANewInstanceByItsQuotedPathThenEnds) {
    bool restartedBeforeTheEnd = false;
    INT_PTR result = PlayModal(*dialog_, {Do([&] {
        EXPECT_EQ(CallAsScript(External(), L"JsCallClient", {TextArgument(L"2")}), S_OK);
        restartedBeforeTheEnd = recorder_.Recorded().has_value();
    })});
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(restartedBeforeTheEnd);
    EXPECT_EQ(recorder_.Recorded(), L"\"" + recorder_.path + L"\"") << "quoted, no argument";
    // Only now that the right program has shown: a decoy started along with it would have too.
    EXPECT_FALSE(recorder_.DecoyRan()) << "the blank in the folder name did not start another program";
}

TEST_F(GamePage, TheOtherMethodsActOnTheGameWindow) {
    PlayModal(*dialog_, {Do([&] {
        EXPECT_TRUE(dialog_->GmButtonWaiting());
        // getGsName clears the waiting flag even without a GM chat window.
        EXPECT_EQ(CallAsScript(External(), L"getGsName", {TextArgument(L"GM Lily")}), S_OK);
        EXPECT_FALSE(dialog_->GmButtonWaiting());

        // Is360Game lays out again only once the window has been normal.
        HWND close = Button(5);
        MoveWindow(close, 5, 5, 26, 22, FALSE);
        EXPECT_EQ(CallAsScript(External(), L"Is360Game", {}), S_OK);
        EXPECT_EQ(ChildRectOf(close).left, 5) << "never normal yet: no relayout";
        Command(180 + 10);  // restore, then maximise again
        Command(180 + 6);
    }),
                         WaitUntil([&] { return dialog_->NormalRectComputed() && dialog_->IsMaximised(); }), Do([&] {
                             HWND close = Button(5);
                             RECT home = ChildRectOf(close);
                             MoveWindow(close, 5, 5, 26, 22, FALSE);
                             EXPECT_EQ(CallAsScript(External(), L"Is360Game", {}, DISPATCH_PROPERTYGET), S_OK);
                             EXPECT_EQ(ChildRectOf(close).left, home.left) << "laid out again";
                         })});
}

// Script may read window.external.getNewMsg without calling it: the GM
// button flashes all the same.
TEST_F(GamePage, GetNewMsgReadAsAPropertyFlashesTheGmButton) {
    auto gmButton = [&] { return Button(14); };
    std::vector<uint32_t> steady;
    std::vector<std::vector<uint32_t>> pictures;  // as they followed each other
    PlayModal(*dialog_, {Do([&] {
                             // Named first, so the button shows, steady, before the message.
                             ASSERT_EQ(CallAsScript(External(), L"getGsName", {TextArgument(L"GM")}), S_OK);
                             UpdateWindow(gmButton());
                         }),
                         Do([&] {
                             steady = ClientPixels(gmButton());
                             ASSERT_EQ(dialog_->GmFlashTimer(), 0u);
                             EXPECT_EQ(CallAsScript(External(), L"getNewMsg", {}, DISPATCH_PROPERTYGET), S_OK);
                             EXPECT_NE(dialog_->GmFlashTimer(), 0u) << "the flash timer runs";
                         }),
                         // Sampled on the screen until the picture has changed four times (steps
                         // of 500 ms); a loaded machine may take longer, so the limit is generous.
                         WaitUntil(
                             [&] {
                                 std::vector<uint32_t> sample = ClientPixels(gmButton());
                                 if (pictures.empty() || pictures.back() != sample) pictures.push_back(sample);
                                 return pictures.size() >= 5;
                             },
                             10000),
                         Do([&] {
                             ASSERT_GE(pictures.size(), 3u) << "the button's picture changes back and forth";
                             for (size_t i = 2; i < pictures.size(); ++i)
                                 EXPECT_EQ(pictures[i], pictures[i - 2]) << "two pictures in turn";
                             EXPECT_TRUE(pictures[0] == steady || pictures[1] == steady)
                                 << "one of them the steady picture";
                             EXPECT_TRUE(IsShown(gmButton()));
                         })});
}

TEST(GameBridgeAlone, WithoutAGameWindowTheMethodsAnswerFalse) {
    GameDialogCallback bridge([] { return static_cast<CGameDialog*>(nullptr); });
    DISPPARAMS none{};
    EXPECT_EQ(bridge.Invoke(100, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(bridge.Invoke(101, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), S_FALSE);
    EXPECT_EQ(bridge.Invoke(102, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), S_FALSE);
    EXPECT_EQ(bridge.Invoke(103, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), S_FALSE);
    EXPECT_EQ(bridge.Invoke(104, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), S_OK);
}

// --- Which documents get window.external -------------------------------------------------

// The deployer's hosts, as written in the settings.
constexpr char kTrustedHosts[] = "games.example.com, PAY.example.org";

struct DocumentCase {
    const char* name;
    const wchar_t* address;
    bool getsTheBridge;
};

// Neither window opened any of these hosts: only trustedHosts can let them in.
const DocumentCase kDocuments[] = {
    {"a listed host", L"http://games.example.com/play?skey=7", true},
    {"a server under a listed host", L"http://s3.games.example.com/play?skey=7", true},
    {"the second listed host, written in capitals", L"https://pay.example.org/order", true},
    {"an unlisted host", L"http://s3.games.example.net/play?skey=7", false},
    {"a host that only ends like a listed one", L"http://evilgames.example.com/play", false},
};

// What script of a document at `address` finds as window.external in the
// control of `host`: the handler the host's controller gives the document
// when its navigation completes, asked as the browser asks it.
IDispatch* ExternalOfADocumentAt(CWebBrowserEx& host, const wchar_t* address) {
    FakeCustomDoc document;
    FakeFrame frame(&document);
    FireNavigateComplete(host.GetControlUnknown(), frame.Dispatch(), address);
    if (!document.installed) {
        ADD_FAILURE() << "the document got no UI handler";
        return nullptr;
    }
    IDispatch* external = nullptr;
    if (document.installed->GetExternal(&external) != S_OK || !external) return nullptr;
    external->Release();  // the page's reference; the window keeps its own
    return external;
}

TEST(TrustedHosts, LetTheirDocumentsReachTheGameAndTheChatBridge) {
    auto config = LoadSampleConfig();
    config->SetValue("global", "trustedHosts", kTrustedHosts);
    ASSERT_TRUE(config->ReadSettings());
    // The platform: the game page, the account interface, and the chat page
    // it names (the chat window makes its page host only for one).
    LoopbackServer platform(200, "");
    LoopbackReply reply;
    reply.body = R"({"data":{"gsurl":")" + platform.Address("/gm/chat") + R"("}})";
    platform.SetEveryReply(reply);
    std::strcpy(config->Settings().urlplatform, platform.Address("/api/").c_str());
    CGameDialog dialog(*config);
    dialog.SetPageUrl(platform.Address("/game/play?skey=7"));
    // The chat page comes with the lookups, which follow the window's set-up.
    PlayModal(dialog, {WaitUntil([&] { return dialog.GmChat() && dialog.GmChat()->ChatPageFound(); }), Do([&] {
        ASSERT_TRUE(dialog.GmChat() && dialog.GmChat()->ChatPageFound());  // the wait may have run out
        struct Host {
            const char* name;
            CWebBrowserEx* browser;
            IDispatch* bridge;
        };
        for (const Host& host : {Host{"game window", dialog.Browser(), dialog.Bridge()},
                                 Host{"chat window", dialog.GmChat()->Browser(), dialog.GmChat()->Bridge()}}) {
            ASSERT_NE(host.bridge, nullptr);
            for (const DocumentCase& document : kDocuments)
                EXPECT_EQ(ExternalOfADocumentAt(*host.browser, document.address),
                          document.getsTheBridge ? host.bridge : nullptr)
                    << host.name << ": " << document.name;
        }
    })});
}

// --- Right clicks into the page ---------------------------------------------------------

TEST_F(GamePage, RightButtonInThePageReachesClientCallJsThenIsReady) {
    using Arguments = std::vector<std::wstring>;
    PlayModal(*dialog_, {Do([&] {
                             AttachScriptDouble();
                             // The host lies at (0, H2) of the maximised window: its client point is the page's.
                             PostMessageW(Host(), WM_RBUTTONDOWN, 0, MAKELPARAM(100, 50));
                             PostMessageW(Host(), WM_RBUTTONUP, MK_SHIFT, MAKELPARAM(100, 50));
                         }),
                         WaitUntil([&] { return script_.calls.size() >= 4; }), Do([&] {
                             ASSERT_EQ(script_.calls.size(), 4u);
                             EXPECT_EQ(script_.calls[0].name, "clientCallJs");
                             EXPECT_EQ(script_.calls[0].arguments, (Arguments{L"2", L"100", L"50", L"0"}));
                             EXPECT_EQ(script_.calls[1].name, "isReady");
                             EXPECT_TRUE(script_.calls[1].arguments.empty());
                             EXPECT_EQ(script_.calls[2].arguments, (Arguments{L"3", L"100", L"50", L"1"}));
                             EXPECT_EQ(script_.calls[3].name, "isReady");
                             // In the title band nothing is sent.
                             script_.calls.clear();
                             PostMessageW(dialog_->Hwnd(), WM_RBUTTONDOWN, 0, MAKELPARAM(700, 20));
                             PostMessageW(dialog_->Hwnd(), WM_RBUTTONUP, 0, MAKELPARAM(700, 20));
                         }),
                         WaitUntil([&] { return true; }), Do([&] { EXPECT_TRUE(script_.calls.empty()); })});
}

// --- Completed documents ------------------------------------------------------------------

TEST_F(GamePage, TheLoginPagesCompletionRevealsThePage) {
    WorkAreaOverride workArea({0, 0, 1920, 1040});
    PlayModal(*dialog_, {Do([&] {
        HWND control = GetWindow(Host(), GW_CHILD);
        EnableWindow(Button(15), FALSE);  // as the server list does while it switches
        FireDocumentComplete(*dialog_, TopLevelBrowser(*dialog_), L"http://s1.example.com/game/play?skey=7&x=1");
        EXPECT_FALSE(IsShown(Host())) << "no marker: still held back";
        EXPECT_FALSE(IsWindowEnabled(Button(15)));

        FireDocumentComplete(*dialog_, TopLevelBrowser(*dialog_), L"http://www.game.localhost/login?back=play");
        EXPECT_TRUE(IsShown(Host()));
        // The control fills the page area as it is now, the maximised
        // window's under the band: 1920 x (1040 - H2 = 32) = 1920 x 1008
        // (not the 1912 x 1004 of the rectangle the host was made with,
        // inside the side and bottom pieces, which left black strips).
        RECT page = WindowRectOf(control);
        EXPECT_EQ(page.right - page.left, 1920);
        EXPECT_EQ(page.bottom - page.top, 1008);
        EXPECT_TRUE(IsWindowEnabled(Button(15))) << "refresh enabled again";
    })});
}

TEST_F(GamePage, ALocalTestServerShowsThePageButLeavesRefreshAlone) {
    PlayModal(*dialog_, {Do([&] {
        EnableWindow(Button(15), FALSE);
        FireDocumentComplete(*dialog_, TopLevelBrowser(*dialog_), L"http://192.168.1.20/game/play");
        EXPECT_TRUE(IsShown(Host()));
        EXPECT_FALSE(IsWindowEnabled(Button(15)));
    })});
}

TEST_F(GamePage, ACompletedLoginFrameIsThePageScriptIsCalledOn) {
    PlayModal(*dialog_, {Do([&] {
        dialog_->CallClientCallJs(7, "");
        EXPECT_TRUE(script_.calls.empty()) << "no document yet";
        // A frame of another address, or one that carries the login marker
        // only where anybody can write it, or on a host the window does
        // not trust: not attached (it would take over the right clicks).
        for (const wchar_t* other : {L"http://ads.example.com/frame", L"http://ads.example/x?r=.game.localhost/login",
                                     L"http://ads.example/x#.game.localhost/login",
                                     L"http://ads.example/.game.localhost/login",
                                     L"http://www.game.localhost/play?r=.game.localhost/login",
                                     L"http://www.game.localhost/play#.game.localhost/login",
                                     L"http://www.game.localhost\u2603.evil.example/.game.localhost/login",
                                     L"file://passport.game.localhost/login"}) {
            FireDocumentComplete(*dialog_, frame_.Dispatch(), other);
            dialog_->CallClientCallJs(7, "");
            EXPECT_TRUE(script_.calls.empty()) << other;
        }
        AttachScriptDouble();
        dialog_->CallClientCallJs(7, "");
        ASSERT_EQ(script_.calls.size(), 1u);
        EXPECT_EQ(script_.calls[0].arguments, std::vector<std::wstring>{L"7"});
    })});
}

// A top-level document the window does not trust has replaced the game's
// page: the page object attached from the game's page goes with it. The
// game's own page completing again keeps it.
TEST_F(GamePage, AnUntrustedTopLevelDocumentEndsThePageObject) {
    PlayModal(*dialog_, {Do([&] {
        AttachScriptDouble();
        FireDocumentComplete(*dialog_, TopLevelBrowser(*dialog_), L"http://www.game.localhost/play#again");
        dialog_->CallClientCallJs(7, "");
        EXPECT_EQ(script_.calls.size(), 1u) << "the game's own page kept its login frame";
        FireDocumentComplete(*dialog_, TopLevelBrowser(*dialog_), L"http://ads.example/landing");
        dialog_->CallClientCallJs(7, "");
        EXPECT_EQ(script_.calls.size(), 1u) << "the game page's object still called after another site's page replaced it";
    })});
}

// A platform's test server on the local network: its own document (a frame
// of it here) becomes the page object when the window trusts it and the
// server's address lies in its host or path, never the page around it, and
// never a trusted document that merely names such an address in its query.
TEST_F(GamePage, ALocalTestServerFrameIsThePageOnlyWhenItIsTrusted) {
    PlayModal(*dialog_, {Do([&] {
        dialog_->Browser()->Controller().TrustAddress("http://192.168.1.20/game/play");
        for (const wchar_t* other : {L"http://www.game.localhost/x?ip=192.168.1.5",
                                     L"http://www.game.localhost/x#192.168.1.5",
                                     L"http://ads.example/192.168.1.5/banner", L"http://192.168.1.21/game/play",
                                     L"file://192.168.1.20/game/play"}) {
            FireDocumentComplete(*dialog_, frame_.Dispatch(), other);
            dialog_->CallClientCallJs(7, "");
            EXPECT_TRUE(script_.calls.empty()) << other;
        }
        EXPECT_TRUE(IsShown(Host())) << "the page is shown all the same";
        FireDocumentComplete(*dialog_, frame_.Dispatch(), L"http://192.168.1.20/game/play");
        dialog_->CallClientCallJs(7, "");
        ASSERT_EQ(script_.calls.size(), 1u) << "the completed frame's own document is the page";
        EXPECT_EQ(script_.calls[0].arguments, std::vector<std::wstring>{L"7"});
    })});
}

// --- Refresh and cache ------------------------------------------------------------------------

TEST_F(GamePage, RefreshNavigatesToTheGameUrlAgain) {
    LoopbackServer server(200, "<html>game</html>");
    std::string url = server.Address("/game/play?skey=7&lang=zh");
    dialog_->SetPageUrl(url);
    PlayModal(*dialog_, {WaitUntil([&] { return server.Requests() >= 1; }), Do([&] {
                             EXPECT_FALSE(IsShown(Host()));
                             Command(180 + 15);
                         }),
                         WaitUntil([&] { return server.Requests() >= 2; }), Do([&] {
                             for (const std::string& path : server.RequestPaths())
                                 EXPECT_EQ(path, "/game/play?skey=7&lang=zh");
                             EXPECT_TRUE(IsShown(Host())) << "refresh draws the page area";
                         })});
}

void AddCacheEntry(const char* url) {
    char file[MAX_PATH] = {};
    ASSERT_TRUE(CreateUrlCacheEntryA(url, 0, "js", file, 0)) << GetLastError();
    HANDLE handle = CreateFileA(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(handle, "var x;", 6, &written, nullptr);
    CloseHandle(handle);
    FILETIME none{};
    ASSERT_TRUE(CommitUrlCacheEntryA(url, file, none, none, NORMAL_CACHE_ENTRY, nullptr, 0, nullptr, nullptr))
        << GetLastError();
}

bool InCache(const char* url) {
    DWORD size = 0;
    GetUrlCacheEntryInfoA(url, nullptr, &size);
    return GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

TEST_F(GamePage, CacheClearingAsksAndDeletesOnlyAfterOk) {
    const char* entries[] = {"http://cdn.example.com/game/main.js", "http://cdn.example.com/game/skin.js"};
    for (const char* entry : entries) AddCacheEntry(entry);
    ASSERT_TRUE(InCache(entries[0]));
    const GlobalSettings& s = config_->Settings();
    auto answer = [&](int button) {
        return WaitUntil([&, button] {
            auto box = FindMessageBox();
            if (!box) return false;
            wchar_t caption[64] = {}, text[128] = {};
            MultiByteToWideChar(CP_ACP, 0, s.clearFlashTitle, -1, caption, 64);
            MultiByteToWideChar(CP_ACP, 0, s.clearFlashMsg, -1, text, 128);
            EXPECT_EQ(box->caption, caption);
            EXPECT_EQ(box->text, text);
            PostMessageW(box->window, WM_COMMAND, WPARAM(button), 0);
            return true;
        });
    };
    PlayModal(*dialog_, {Do([&] { Command(180 + 16); }), answer(IDCANCEL), WaitUntil([&] { return !FindMessageBox(); }),
                         Do([&] {
                             for (const char* entry : entries) EXPECT_TRUE(InCache(entry)) << "Cancel deletes nothing";
                             Command(1527);  // the menu command
                         }),
                         answer(IDOK), WaitUntil([&] { return !FindMessageBox(); }), Do([&] {
                             for (const char* entry : entries) EXPECT_FALSE(InCache(entry)) << entry;
                             EXPECT_TRUE(IsWindowVisible(dialog_->Hwnd()));
                         })});
}

// --- Closing from inside the process ------------------------------------------------------------

TEST_F(GamePage, TheCloseButtonAsksWithTheTitleCancelKeepsOkRestartsAndEnds) {
    wchar_t title[128] = {}, message[64] = {};
    MultiByteToWideChar(CP_ACP, 0, config_->Settings().title, -1, title, 128);
    MultiByteToWideChar(CP_ACP, 0, config_->Settings().closeMsg, -1, message, 64);
    auto answer = [&](int button) {
        return WaitUntil([&, button] {
            auto box = FindMessageBox();
            if (!box) return false;
            EXPECT_EQ(box->caption, title);
            EXPECT_EQ(box->text, message);
            PostMessageW(box->window, WM_COMMAND, WPARAM(button), 0);
            return true;
        });
    };
    INT_PTR result = PlayModal(*dialog_, {Do([&] { Command(180 + 5); }), answer(IDCANCEL),
                                          WaitUntil([&] { return !FindMessageBox(); }), Do([&] {
                                              EXPECT_TRUE(IsWindowVisible(dialog_->Hwnd()));
                                              EXPECT_FALSE(recorder_.AnythingRan()) << "Cancel starts nothing";
                                              Command(180 + 5);
                                          }),
                                          answer(IDOK)});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(recorder_.Recorded(), L"\"" + recorder_.path + L"\"");
}

// --- A caught game address ---------------------------------------------------------------

// The launcher caught a game address on a host outside the deployment: its
// documents get the bridge only when a trusted document led there; the
// deployment's own hosts get it in any case.
TEST(CaughtGameAddress, ItsHostIsTrustedOnlyWhenTheCatchWas) {
    const wchar_t kCaught[] = L"http://127.0.0.2:1/play?skey=7&x=gameheader";
    for (bool trusted : {false, true}) {
        auto config = LoadSampleConfig();
        ASSERT_FALSE(config->Servers().empty());
        const std::string server = config->Servers()[0].url;
        CGameDialog dialog(*config);
        dialog.SetPageUrl(std::string(std::begin(kCaught), std::end(kCaught) - 1));
        dialog.SetPageUrlTrusted(trusted);
        PlayModal(dialog, {Do([&] {
            EXPECT_EQ(ExternalOfADocumentAt(*dialog.Browser(), kCaught), trusted ? dialog.Bridge() : nullptr)
                << (trusted ? "a trusted catch" : "an untrusted catch");
            EXPECT_EQ(ExternalOfADocumentAt(*dialog.Browser(), std::wstring(server.begin(), server.end()).c_str()),
                      dialog.Bridge())
                << "a server of the deployment";
        })});
    }
}

// The caught address is the code page's bytes (GBK): its host is read from
// the address they stand for. "\u4e02" is 0x81 0x40 in GBK, whose trail
// byte is an "@": read from the bytes, the host would be "victim.example".
TEST(CaughtGameAddress, ItsHostIsReadFromTheAddressNotFromTheBytes) {
    ASSERT_EQ(GetACP(), 936u) << "the players' code page";
    auto config = LoadSampleConfig();
    CGameDialog dialog(*config);
    dialog.SetPageUrl("http://www.evil\x81\x40victim.example/play?x=gameheader");
    dialog.SetPageUrlTrusted(true);
    PlayModal(dialog, {Do([&] {
        EXPECT_EQ(ExternalOfADocumentAt(*dialog.Browser(), L"http://victim.example/"), nullptr);
        EXPECT_EQ(ExternalOfADocumentAt(*dialog.Browser(), L"http://www.evil\u4e02victim.example/play"), nullptr)
            << "a host in another script is no name a browser sends";
    })});
}

// --- The service link's schemes ----------------------------------------------------------

TEST_F(GamePage, JsCallClientFourTakesOnlyTheSchemesTheDeployerAllows) {
    config_->SetValue("global", "linkSchemes", "weixin, file");
    ASSERT_TRUE(config_->ReadSettings());
    PlayModal(*dialog_, {Do([&] {
        auto link = [&] { return dialog_->FindButtonByType(12)->GetLinkUrl(); };
        const std::string configured = link();
        for (const wchar_t* refused : {L"steam://run/10", L"ms-settings:windowsupdate", L"tencent://message/?uin=1",
                                       L"mailto:kf@example.com", L"file://server/share/x.html"}) {
            EXPECT_EQ(CallAsScript(External(), L"JsCallClient", {TextArgument(L"4"), TextArgument(refused)}), S_OK);
            EXPECT_EQ(link(), configured) << "not allowed: " << Narrow(refused);
        }
        for (const wchar_t* allowed : {L"weixin://dl/chat?kf=1", L"https://kf.example.com/", L"http://kf.test/"}) {
            EXPECT_EQ(CallAsScript(External(), L"JsCallClient", {TextArgument(L"4"), TextArgument(allowed)}), S_OK);
            EXPECT_EQ(link(), Narrow(allowed));
        }
    })});
}

// --- The bridges outlive OLE's shutdown --------------------------------------------------

// A page engine's hold on window.external that ends while OLE shuts down,
// after the game window has gone (as the program ends: the game window
// first, OleUninitialize at the exit). The stand-in is a class object
// registered with the thread's apartment, which OleUninitialize revokes,
// releasing it; its last release asks each bridge for a method and calls
// it, as a page's last script would, and releases it.
class LateHolder : public IClassFactory {
public:
    explicit LateHolder(std::wstring reportFile) : reportFile_(std::move(reportFile)) {}
    // Takes over a reference the caller holds.
    void Hold(IDispatch* bridge) { held_.push_back(bridge); }

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++references_); }
    STDMETHODIMP_(ULONG) Release() override {
        long count = --references_;
        if (count == 0) LetGo();
        return ULONG(count);
    }
    STDMETHODIMP CreateInstance(IUnknown*, REFIID, void**) override { return CLASS_E_CLASSNOTAVAILABLE; }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

private:
    void LetGo() {
        int answered = 0;
        for (IDispatch* bridge : held_) {
            LPOLESTR names[] = {const_cast<LPOLESTR>(L"JsCallClient")};
            DISPID dispid = -1;
            DISPPARAMS none{};
            if (bridge->GetIDsOfNames(IID_NULL, names, 1, 0, &dispid) == S_OK && dispid == 100 &&
                bridge->Invoke(dispid, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr) == S_OK)
                ++answered;
            bridge->Release();
        }
        std::string report = "let go " + std::to_string(held_.size()) + ", answered " + std::to_string(answered) +
                             (testing::UnitTest::GetInstance()->current_test_info() ? ", during the test"
                                                                                    : ", after the tests");
        HANDLE file = CreateFileW(reportFile_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, report.data(), DWORD(report.size()), &written, nullptr);
        CloseHandle(file);
    }

    std::wstring reportFile_;
    std::vector<IDispatch*> held_;
    long references_ = 1;
};

// The page's reference to the bridge, as GetExternal hands it out.
IDispatch* ExternalHeldByADocumentAt(CWebBrowserEx& host, const wchar_t* address) {
    FakeCustomDoc document;
    FakeFrame frame(&document);
    FireNavigateComplete(host.GetControlUnknown(), frame.Dispatch(), address);
    IDispatch* external = nullptr;
    if (!document.installed || document.installed->GetExternal(&external) != S_OK) return nullptr;
    return external;
}

const wchar_t kLateHolderReport[] = L"LATE_HOLDER_REPORT";

// The child's part (run by the next test in a process of its own): the
// game page and the chat page hold their bridges, the game window goes,
// and the process ends through the test program's OleUninitialize.
TEST(BridgeLifetime, DISABLED_ChildLetsGoOfTheBridgesWhileOleShutsDown) {
    wchar_t reportFile[MAX_PATH] = {};
    ASSERT_TRUE(GetEnvironmentVariableW(kLateHolderReport, reportFile, MAX_PATH));
    auto config = LoadSampleConfig();
    LoopbackServer platform(200, "");
    LoopbackReply reply;
    reply.body = R"({"data":{"gsurl":")" + platform.Address("/gm/chat") + R"("}})";
    platform.SetEveryReply(reply);
    std::strcpy(config->Settings().urlplatform, platform.Address("/api/").c_str());
    std::wstring chatPage;
    for (char c : platform.Address("/gm/chat?page=2")) chatPage += wchar_t(c);

    auto* holder = new LateHolder(reportFile);
    {
        CGameDialog dialog(*config);
        dialog.SetPageUrl(platform.Address("/game/play?skey=7"));
        PlayModal(dialog, {WaitUntil([&] { return dialog.GmChat() && dialog.GmChat()->ChatPageFound(); }), Do([&] {
            ASSERT_TRUE(dialog.GmChat() && dialog.GmChat()->ChatPageFound());  // the wait may have run out
            IDispatch* game = ExternalHeldByADocumentAt(*dialog.Browser(), L"http://www." CLIENT_LOGIN_HOST_W L"/login");
            IDispatch* chat = ExternalHeldByADocumentAt(*dialog.GmChat()->Browser(), chatPage.c_str());
            ASSERT_TRUE(game && chat);
            holder->Hold(game);
            holder->Hold(chat);
        })});
    }
    // Only the apartment holds the stand-in from here on.
    static const CLSID kStandIn = {0x5a1e4d0c, 0x7f3b, 0x4c21, {0x9e, 0x4a, 0x1d, 0x2b, 0x6c, 0x3f, 0x80, 0x11}};
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(kStandIn, holder, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    holder->Release();
}

TEST(BridgeLifetime, BothBridgesOutliveTheGameWindowAndOleShutdown) {
    std::wstring folder = MakeScratchFolder(L"bridge lifetime");
    std::wstring report = folder + L"\\report.txt";
    std::wstring results = folder + L"\\child.json";
    ASSERT_TRUE(SetEnvironmentVariableW(kLateHolderReport, report.c_str()));
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    ChildProcess child(self, folder,
                       L"\"" + PackagesFolder() + L"\" --gtest_also_run_disabled_tests --gtest_output=json:\"" + results +
                           L"\" --gtest_filter=BridgeLifetime.DISABLED_ChildLetsGoOfTheBridgesWhileOleShutsDown");
    SetEnvironmentVariableW(kLateHolderReport, nullptr);
    ASSERT_TRUE(child.Started());
    std::optional<DWORD> exitCode = child.WaitForExit(120000);
    ASSERT_TRUE(exitCode) << "the child did not end";
    EXPECT_EQ(*exitCode, 0u) << std::hex << "exit code 0x" << *exitCode << "\n" << ReadWholeFile(results);
    // After the tests: in the test program's OleUninitialize.
    EXPECT_EQ(ReadWholeFile(report), "let go 2, answered 2, after the tests");
}

}  // namespace
