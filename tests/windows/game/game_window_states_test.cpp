// What a player meets in the game window's states, on a 1920 x 1080
// screen with a work area of 1920 x 1040: the page's size at every reveal,
// the page host over the server list panel, the keys after a title button,
// minimising and the tray, F8 (once or twice) before the set-up has ended, and a screen
// narrower than the configured normal size.
// The server brings winsock2.h, which must come before <windows.h>.
#include "loopback_server.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "game/game_layout.h"
#include "game/game_window_fixture.h"
#include "game/layout_win.h"
#include "game/server_list_dialog_win.h"
#include "platform/shell_open_win.h"

namespace {

// Navigations of the page host go nowhere: nothing listens on port 1.
constexpr char kGameUrl[] = "http://127.0.0.1:1/game/play?skey=7&lang=zh";
constexpr RECT kWorkArea{0, 0, 1920, 1040};

enum class State { kMaximised, kNormal, kFullScreen };

const char* NameOf(State state) {
    return state == State::kMaximised ? "maximised" : state == State::kNormal ? "normal" : "full screen";
}

class GameWindowStates : public testing::Test {
protected:
    void SetUp() override {
        if (GetSystemMetrics(SM_CXSCREEN) != 1920 || GetSystemMetrics(SM_CYSCREEN) != 1080)
            GTEST_SKIP() << "runs on a 1920 x 1080 screen (XVFB_SCREEN)";
        workArea_ = std::make_unique<WorkAreaOverride>(kWorkArea);
        config_ = LoadSampleConfig();
        recorder_ = RestartRecorder::Make(L"game-window-states");
        MakeDialog(kGameUrl);
    }
    void MakeDialog(const std::string& url) {
        dialog_ = std::make_unique<CGameDialog>(*config_);
        dialog_->SetPageUrl(url);
        dialog_->SetRestartProgram(recorder_.path);
    }

    HWND Button(int type) const {
        CxSkinButton* button = dialog_->FindButtonByType(type);
        return button ? button->Hwnd() : nullptr;
    }
    HWND Host() const { return dialog_->Browser()->Hwnd(); }
    void Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, HWND target = nullptr) const {
        PostMessageW(target ? target : dialog_->Hwnd(), message, wParam, lParam);
    }
    void Command(int type) const { Post(WM_COMMAND, WPARAM(kTitleButtonCommandBase + type), 0); }
    // A click of the player's on a title button: pressed (the button takes
    // the focus) and released over it.
    void Click(int type) const {
        SendMessageW(Button(type), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        SendMessageW(Button(type), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    }

    bool InState(State state) const {
        bool visible = IsWindowVisible(dialog_->Hwnd()) != FALSE;
        switch (state) {
        case State::kMaximised:
            return visible && dialog_->IsMaximised() && !dialog_->IsFullScreen();
        case State::kNormal:
            return visible && !dialog_->IsMaximised() && !dialog_->IsFullScreen();
        case State::kFullScreen:
            return visible && dialog_->IsFullScreen();
        }
        return false;
    }
    // The steps that take the window (open maximised) into `state`.
    std::vector<Step> Into(State state) const {
        std::vector<Step> steps;
        if (state == State::kNormal) steps.push_back(Do([this] { Command(kRestoreButtonType); }));
        if (state == State::kFullScreen) steps.push_back(Do([this] { Command(kFullScreenButtonType); }));
        steps.push_back(WaitUntil([this, state] { return dialog_->IsSetUpDone() && InState(state); }));
        return steps;
    }

    std::unique_ptr<WorkAreaOverride> workArea_;
    std::unique_ptr<CClientConfig> config_;
    RestartRecorder recorder_;
    std::unique_ptr<CGameDialog> dialog_;
};

SIZE SizeOf(const RECT& r) { return {r.right - r.left, r.bottom - r.top}; }

SIZE ClientSize(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return SizeOf(r);
}

// The control's own window inside the page host: what put_Width and
// put_Height size, and what the game's page fills.
SIZE ControlSize(HWND host) {
    HWND control = GetWindow(host, GW_CHILD);
    return control ? SizeOf(WindowRectOf(control)) : SIZE{-1, -1};
}

Step Wait(DWORD ms) {
    auto started = std::make_shared<DWORD>(0);
    return {[started, ms] {
                if (!*started) *started = GetTickCount();
                return GetTickCount() - *started >= ms;
            },
            ms + 5000};
}

// --- The page's size at a reveal ----------------------------------------------------------

enum class Reveal { kLoginPage, kLocalTestServer, kRefresh };

struct RevealCase {
    const char* name;
    State state;
    Reveal reveal;
    SIZE page;  // the page area of that state
    // A deployment without left, right and bottom pieces: no relayout
    // resizes the host after its collapse, and nothing but the reveal
    // itself can give the page its size.
    bool noSideOrBottomPieces = false;
};

void PrintTo(const RevealCase& c, std::ostream* out) { *out << c.name; }

class PageAtReveal : public GameWindowStates, public testing::WithParamInterface<RevealCase> {};

TEST_P(PageAtReveal, FillsThePageAreaAsItIsNow) {
    const RevealCase& c = GetParam();
    if (c.noSideOrBottomPieces) {
        for (const char* piece : {"edgeImage4", "edgeImage5", "edgeImage7"}) config_->SetValue("global", piece, "0");
        ASSERT_TRUE(config_->ReadSettings());
        MakeDialog(kGameUrl);
    }
    std::vector<Step> steps = Into(c.state);
    steps.push_back(Do([&] {
        ASSERT_FALSE(IsShown(Host())) << "held back until a page is ready";
        switch (c.reveal) {
        case Reveal::kLoginPage:
            FireDocumentComplete(*dialog_, TopLevelBrowser(*dialog_), L"http://passport.game.localhost/login?a=1");
            break;
        case Reveal::kLocalTestServer:
            FireDocumentComplete(*dialog_, TopLevelBrowser(*dialog_), L"http://192.168.1.20/game/play");
            break;
        case Reveal::kRefresh:  // the page never completed: the player presses refresh
            Command(kRefreshButtonType);
            break;
        }
    }));
    steps.push_back(WaitUntil([&] { return IsShown(Host()); }));
    steps.push_back(Do([&] {
        SIZE host = ClientSize(Host());
        EXPECT_EQ(host.cx, c.page.cx) << c.name << ": the host";
        EXPECT_EQ(host.cy, c.page.cy) << c.name << ": the host";
        SIZE control = ControlSize(Host());
        EXPECT_EQ(control.cx, c.page.cx) << c.name << ": the page";
        EXPECT_EQ(control.cy, c.page.cy) << c.name << ": the page";
    }));
    PlayModal(*dialog_, steps);
}

// The sample's pieces: W4 = W5 = 4, H2 = 32, H7 = 4; the normal window is
// its configured 1000 x 600.
INSTANTIATE_TEST_SUITE_P(
    , PageAtReveal,
    testing::Values(
        RevealCase{"the login page, maximised", State::kMaximised, Reveal::kLoginPage, {1920, 1040 - 32}},
        RevealCase{"the login page, normal", State::kNormal, Reveal::kLoginPage, {1000 - 8, 600 - 36}},
        RevealCase{"the login page, full screen", State::kFullScreen, Reveal::kLoginPage, {1920, 1080}},
        RevealCase{"a local test server, maximised", State::kMaximised, Reveal::kLocalTestServer, {1920, 1008},
                   true},
        RevealCase{"a refresh before any page completed, maximised", State::kMaximised, Reveal::kRefresh,
                   {1920, 1008}, true}));

// --- The page host beside the server list panel ----------------------------------------------

TEST_F(GameWindowStates, ThePageHostPaintsAroundTheServerListPanel) {
    constexpr COLORREF kPanelFrame = RGB(42, 37, 33);
    auto screenPixel = [&](POINT client) {
        HDC dc = GetDC(dialog_->Hwnd());
        COLORREF colour = GetPixel(dc, client.x, client.y);
        ReleaseDC(dialog_->Hwnd(), dc);
        return colour;
    };
    POINT frame{};  // a pixel of the panel's left frame edge that lies over the page
    PlayModal(*dialog_,
              {WaitUntil([&] { return dialog_->IsSetUpDone(); }), Do([&] {
                   FireDocumentComplete(*dialog_, TopLevelBrowser(*dialog_), L"http://passport.game.localhost/login");
                   Command(kServerListButtonType);
               }),
               WaitUntil([&] { return dialog_->ServerList() && IsWindowVisible(dialog_->ServerList()->Hwnd()); }),
               Do([&] {
                   RECT panel = ChildRectOf(dialog_->ServerList()->Hwnd());
                   RECT page = ChildRectOf(Host());
                   ASSERT_GE(panel.bottom, page.top + 20) << "the panel lies over the page";
                   frame = {panel.left + 1, page.top + 10};
                   UpdateWindow(dialog_->Hwnd());
                   ASSERT_EQ(screenPixel(frame), kPanelFrame) << "the panel is drawn";
                   // The page repaints (it does all the time while the game runs).
                   RedrawWindow(Host(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                   EXPECT_EQ(screenPixel(frame), kPanelFrame) << "the page painted over the panel";
               })});
}

// --- The keys after a title button ---------------------------------------------------------

bool IsTitleButton(const CGameDialog& dialog, HWND window) {
    for (const auto& button : dialog.Buttons())
        if (button->Hwnd() == window) return true;
    return false;
}

// A Space as the keyboard sends it to the window with the focus.
void PressSpace() {
    HWND focus = GetFocus();
    PostMessageW(focus, WM_KEYDOWN, VK_SPACE, 0x00390001);
    PostMessageW(focus, WM_KEYUP, VK_SPACE, 0xC0390001);
}

TEST_F(GameWindowStates, AfterTheRefreshButtonASpaceGoesToThePageNotToTheButton) {
    LoopbackServer server(200, "<html>game</html>");
    MakeDialog(server.Address("/game/play?skey=7"));
    PlayModal(*dialog_, {WaitUntil([&] { return dialog_->IsSetUpDone() && server.Requests() >= 1; }),
                         Do([&] { Click(kRefreshButtonType); }), WaitUntil([&] { return server.Requests() >= 2; }),
                         Do([&] {
                             HWND focus = GetFocus();
                             EXPECT_FALSE(IsTitleButton(*dialog_, focus)) << "the focus stayed on a title button";
                             EXPECT_TRUE(focus == Host() || IsChild(Host(), focus)) << "the page has the focus";
                             PressSpace();
                         }),
                         Wait(1500), Do([&] { EXPECT_EQ(server.Requests(), 2) << "the Space reloaded the page"; })});
}

TEST_F(GameWindowStates, AfterTheServerListButtonASpaceLeavesThePanelAsItIs) {
    auto panelShown = [&] { return dialog_->ServerList() && IsWindowVisible(dialog_->ServerList()->Hwnd()); };
    PlayModal(*dialog_,
              {// The server-list button shows once the window has been in full screen.
               WaitUntil([&] { return dialog_->IsSetUpDone(); }), Do([&] { Command(kFullScreenButtonType); }),
               WaitUntil([&] { return InState(State::kFullScreen); }), Do([&] { Command(kFullScreenButtonType); }),
               WaitUntil([&] { return InState(State::kMaximised) && IsShown(Button(kServerListButtonType)); }),
               Do([&] {
                   // The game runs.
                   FireDocumentComplete(*dialog_, TopLevelBrowser(*dialog_), L"http://passport.game.localhost/login");
                   Click(kServerListButtonType);
               }),
               WaitUntil(panelShown), Do([&] {
                   HWND focus = GetFocus();
                   EXPECT_TRUE(IsChild(Host(), focus) || focus == Host()) << "opened: the page has the focus";
                   Click(kServerListButtonType);
               }),
               WaitUntil([&] { return !panelShown(); }), Do([&] {
                   EXPECT_FALSE(IsTitleButton(*dialog_, GetFocus())) << "closed: the focus stayed on the button";
                   PressSpace();
               }),
               // The posted keys have been handled by the next tick.
               Wait(300), Do([&] { EXPECT_FALSE(panelShown()) << "the Space opened the panel again"; })});
}

// Links the title buttons open, counted instead of opened.
int linksOpened = 0;
void CountLink(const char*) { ++linksOpened; }

TEST_F(GameWindowStates, AfterALinkButtonASpaceDoesNotOpenTheLinkAgain) {
    linksOpened = 0;
    ShellOpener shell = SetShellOpener(&CountLink);
    PlayModal(*dialog_, {WaitUntil([&] { return dialog_->IsSetUpDone(); }), Do([&] {
                             ASSERT_TRUE(IsShown(Button(kServiceButtonType))) << "the sample's service button";
                             Click(kServiceButtonType);
                         }),
                         WaitUntil([&] { return linksOpened >= 1; }), Do([&] {
                             EXPECT_FALSE(IsTitleButton(*dialog_, GetFocus())) << "the focus stayed on the link button";
                             PressSpace();
                         }),
                         // The posted keys have been handled by the next tick.
                         Wait(300), Do([&] { EXPECT_EQ(linksOpened, 1) << "the Space opened the link again"; })});
    SetShellOpener(shell);
}

// --- Minimised, hidden to the tray, back ----------------------------------------------------

struct MinimiseCase {
    State state;
    bool backByTrayClick;  // otherwise Alt+D's hot key
};

void PrintTo(const MinimiseCase& c, std::ostream* out) {
    *out << NameOf(c.state) << (c.backByTrayClick ? ", back by the tray" : ", back by Alt+D");
}

class Minimised : public GameWindowStates, public testing::WithParamInterface<MinimiseCase> {};

TEST_P(Minimised, KeepsThePageAndComesBackFromTheTrayAsItWas) {
    const MinimiseCase& c = GetParam();
    RECT window{};
    SIZE page{};
    std::vector<Step> steps = Into(c.state);
    steps.push_back(Do([&] {
        FireDocumentComplete(*dialog_, TopLevelBrowser(*dialog_), L"http://passport.game.localhost/login");
        window = WindowRectOf(dialog_->Hwnd());
        page = ClientSize(Host());
        Command(kMinimiseButtonType);
    }));
    steps.push_back(WaitUntil([&] { return IsIconic(dialog_->Hwnd()) != FALSE; }));
    steps.push_back(Do([&] {
        SIZE host = ClientSize(Host());
        EXPECT_EQ(host.cx, page.cx) << "the page keeps its size while minimised";
        EXPECT_EQ(host.cy, page.cy) << "the page keeps its size while minimised";
        Post(WM_HOTKEY, kBossKeyId, MAKELPARAM(MOD_ALT, 'D'));  // hidden to the tray, minimised
    }));
    steps.push_back(WaitUntil([&] { return !IsWindowVisible(dialog_->Hwnd()) && dialog_->TrayIconShown(); }));
    steps.push_back(Do([&] {
        if (c.backByTrayClick)
            Post(kTrayMessage, kTrayIconId, WM_LBUTTONUP);
        else
            Post(WM_HOTKEY, kBossKeyId, MAKELPARAM(MOD_ALT, 'D'));
    }));
    steps.push_back(WaitUntil([&] { return IsWindowVisible(dialog_->Hwnd()) != FALSE; }));
    steps.push_back(Do([&] {
        EXPECT_FALSE(IsIconic(dialog_->Hwnd())) << "back, but still minimised";
        EXPECT_TRUE(InState(c.state));
        RECT back = WindowRectOf(dialog_->Hwnd());
        EXPECT_TRUE(EqualRect(&back, &window)) << "where it was: " << back.left << "," << back.top << " "
                                               << back.right << "," << back.bottom;
        SIZE host = ClientSize(Host());
        EXPECT_EQ(host.cx, page.cx);
        EXPECT_EQ(host.cy, page.cy);
        SIZE control = ControlSize(Host());
        EXPECT_EQ(control.cx, page.cx) << "the page fills its area again";
        EXPECT_EQ(control.cy, page.cy) << "the page fills its area again";
    }));
    PlayModal(*dialog_, steps);
}

INSTANTIATE_TEST_SUITE_P(, Minimised,
                         testing::Values(MinimiseCase{State::kMaximised, false}, MinimiseCase{State::kNormal, true},
                                         MinimiseCase{State::kFullScreen, false}));

// --- F8 before the set-up has ended ----------------------------------------------------------

// F8 (the sample's full-screen shortcut) pressed as the page host is being
// made: it arrives before the title buttons and the logo, which the
// set-up posts while it makes the host.
HWND f8Target = nullptr;
bool f8Pressed = false;
LRESULT CALLBACK PressF8BeforeTheButtons(int code, WPARAM remove, LPARAM message) {
    const MSG* m = reinterpret_cast<const MSG*>(message);
    if (code == HC_ACTION && remove == PM_REMOVE && m->message == kMakePageHostMessage && !f8Pressed) {
        f8Pressed = true;
        PostMessageW(f8Target, WM_KEYDOWN, VK_F8, 0x00420001);
    }
    return CallNextHookEx(nullptr, code, remove, message);
}

TEST_F(GameWindowStates, F8DuringTheSetUpLeavesThePageAloneOnTheScreen) {
    HWND logo = nullptr;
    f8Pressed = false;
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, &PressF8BeforeTheButtons, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(hook);
    PlayModal(*dialog_,
              {Do([&] { f8Target = dialog_->Hwnd(); }),
               WaitUntil([&] { return dialog_->IsSetUpDone() && InState(State::kFullScreen); }), Do([&] {
                   ASSERT_TRUE(f8Pressed);
                   RECT page = ChildRectOf(Host());
                   EXPECT_EQ(SizeOf(page).cx, 1920);
                   EXPECT_EQ(SizeOf(page).cy, 1080);
                   for (const auto& button : dialog_->Buttons())
                       EXPECT_FALSE(IsShown(button->Hwnd())) << "a title button over the game: " << int(button->GetTag());
                   logo = GetDlgItem(dialog_->Hwnd(), kGameLogoId);
                   ASSERT_NE(logo, nullptr);
                   EXPECT_FALSE(IsShown(logo)) << "the logo over the game";
                   Post(WM_KEYDOWN, VK_F8, 0x00420001);
               }),
               WaitUntil([&] { return InState(State::kMaximised); }), Do([&] {
                   EXPECT_TRUE(IsShown(Button(kRestoreButtonType)));
                   EXPECT_FALSE(IsShown(Button(kMaximiseButtonType)));
                   EXPECT_TRUE(IsShown(logo));
                   RECT page = ChildRectOf(Host());
                   EXPECT_EQ(page.top, 32) << "under the band again";
               })});
    UnhookWindowsHookEx(hook);
    f8Target = nullptr;
}

// F8 pressed twice as the page host is being made: full screen entered
// and left before the set-up makes the title buttons.
bool f8PressedTwice = false;
LRESULT CALLBACK PressF8TwiceBeforeTheButtons(int code, WPARAM remove, LPARAM message) {
    const MSG* m = reinterpret_cast<const MSG*>(message);
    if (code == HC_ACTION && remove == PM_REMOVE && m->message == kMakePageHostMessage && !f8PressedTwice) {
        f8PressedTwice = true;
        for (int press = 0; press < 2; ++press) {
            PostMessageW(f8Target, WM_KEYDOWN, VK_F8, 0x00420001);
            PostMessageW(f8Target, WM_KEYUP, VK_F8, 0xC0420001);
        }
    }
    return CallNextHookEx(nullptr, code, remove, message);
}

TEST_F(GameWindowStates, F8TwiceDuringTheSetUpLeavesTheServerListButtonShown) {
    f8PressedTwice = false;
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, &PressF8TwiceBeforeTheButtons, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(hook);
    PlayModal(*dialog_, {Do([&] { f8Target = dialog_->Hwnd(); }),
                         WaitUntil([&] { return dialog_->IsSetUpDone() && InState(State::kMaximised); }),
                         Wait(300), Do([&] {
                             ASSERT_TRUE(f8PressedTwice);
                             EXPECT_TRUE(IsShown(Button(kRestoreButtonType)));
                             EXPECT_TRUE(IsShown(Button(kServerListButtonType)))
                                 << "the player has been in full screen: the server-list button shows";
                         })});
    UnhookWindowsHookEx(hook);
    f8Target = nullptr;
}

// --- A screen narrower than the normal size ---------------------------------------------------

TEST_F(GameWindowStates, OnANarrowScreenTheNormalWindowKeepsItsTitleButtonsOnTheScreen) {
    WorkAreaOverride narrow({0, 0, 1024, 738});
    config_->Settings().minGameWidth = 1280;
    config_->Settings().minGameHeight = 800;
    PlayModal(*dialog_, {WaitUntil([&] { return dialog_->IsSetUpDone(); }), Do([&] { Command(kRestoreButtonType); }),
                         WaitUntil([&] { return InState(State::kNormal); }), Do([&] {
                             RECT window = WindowRectOf(dialog_->Hwnd());
                             EXPECT_GE(window.left, 0);
                             EXPECT_LE(window.right, 1024) << "wider than the work area";
                             EXPECT_LE(window.bottom, 738) << "higher than the work area";
                             for (int type : {kCloseButtonType, kMaximiseButtonType, kMinimiseButtonType}) {
                                 RECT button = WindowRectOf(Button(type));
                                 EXPECT_GE(button.left, 0) << type;
                                 EXPECT_LE(button.right, 1024) << "off the screen: " << type;
                             }
                         })});
}

}  // namespace
