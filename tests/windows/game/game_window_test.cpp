// The game window made in the test process from the sample deployment, on
// a 1920 x 1080 screen: where it opens and what it shows, its own states
// and hit testing, full screen, function keys, the tray and the boss key.
#include <gtest/gtest.h>

#include <windows.h>
// after windows.h, which declares the types it uses
#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "com_doubles.h"
#include "config/skin_image_win.h"
#include "game/game_layout.h"
#include "game/game_window_fixture.h"
#include "game/gm_chat_window_win.h"
#include "game/layout_win.h"
#include "game/server_list_dialog_win.h"
#include "game/title_band_pixels.h"
#include "platform/text.h"

namespace {

// Navigations of the page host go nowhere: nothing listens on port 1.
constexpr char kGameUrl[] = "http://127.0.0.1:1/game/play?skey=7&lang=zh";

bool ScreenIs1920x1080() { return GetSystemMetrics(SM_CXSCREEN) == 1920 && GetSystemMetrics(SM_CYSCREEN) == 1080; }

class GameWindow : public testing::Test {
protected:
    void SetUp() override {
        if (!ScreenIs1920x1080()) GTEST_SKIP() << "runs on a 1920 x 1080 screen (XVFB_SCREEN)";
        config_ = LoadSampleConfig();
        recorder_ = RestartRecorder::Make(L"game-window");
        dialog_ = std::make_unique<CGameDialog>(*config_);
        dialog_->SetPageUrl(kGameUrl);
        dialog_->SetRestartProgram(recorder_.path);
    }

    HWND Button(int type) const {
        CxSkinButton* button = dialog_->FindButtonByType(type);
        return button ? button->Hwnd() : nullptr;
    }
    HWND Host() const { return dialog_->Browser()->Hwnd(); }
    // A client point's screen point.
    POINT OnScreen(int x, int y) const {
        POINT p{x, y};
        ClientToScreen(dialog_->Hwnd(), &p);
        return p;
    }
    void Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, HWND target = nullptr) const {
        PostMessageW(target ? target : dialog_->Hwnd(), message, wParam, lParam);
    }
    void Command(int id) const { Post(WM_COMMAND, WPARAM(id), 0); }

    std::unique_ptr<CClientConfig> config_;
    RestartRecorder recorder_;
    std::unique_ptr<CGameDialog> dialog_;
};

void ExpectRect(const RECT& actual, const RECT& expected, const char* what) {
    EXPECT_EQ(actual.left, expected.left) << what;
    EXPECT_EQ(actual.top, expected.top) << what;
    EXPECT_EQ(actual.right, expected.right) << what;
    EXPECT_EQ(actual.bottom, expected.bottom) << what;
}

COLORREF ScreenPixel(HWND window, int x, int y) {
    HDC dc = GetDC(window);
    COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return colour;
}

// A pixel of the sprite sheet, as the frame pieces are cut from it.
COLORREF SheetPixel(CClientConfig& config, int x, int y) {
    CSkinImage sheet;
    EXPECT_TRUE(config.LoadSkinImage("config/style.png", sheet));
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, sheet.Get());
    COLORREF colour = GetPixel(memory, x, y);
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return colour;
}

// --- Opening ------------------------------------------------------------------

// The sample's buttons in the maximised window: x = the window's width +
// the button's x, y = its y (4), the size of its picture (26 x 22 for the
// square buttons, 46 x 22 refresh, 64 x 22 the links). The page lies under
// the band: (0, H2 = 32) to the window's width and height.
struct MaximisedCase {
    RECT area;
    std::vector<std::pair<int, RECT>> buttons;  // type, rectangle in the window
    RECT page;
};

class OpensMaximised : public GameWindow, public testing::WithParamInterface<MaximisedCase> {};

TEST_P(OpensMaximised, OverTheWorkAreaWithItsButtonsInPlace) {
    const RECT area = GetParam().area;
    WorkAreaOverride workArea(area);
    PlayModal(*dialog_, {Do([&] {
        ExpectRect(WindowRectOf(dialog_->Hwnd()), area, "the window covers the work area");
        EXPECT_TRUE(dialog_->IsMaximised());
        EXPECT_TRUE(dialog_->IsSetUpDone());
        for (const auto& [type, place] : GetParam().buttons) {
            ExpectRect(ChildRectOf(Button(type)), place, "button place");
            EXPECT_TRUE(IsShown(Button(type))) << type;
        }
        // x=-34 counts from the right edge of the window (the work area's).
        EXPECT_EQ(WindowRectOf(Button(kCloseButtonType)).left, area.right - 34);
        EXPECT_EQ(WindowRectOf(Button(kServerListButtonType)).left, area.left + 480);
        EXPECT_FALSE(IsShown(Button(kMaximiseButtonType))) << "maximised: no maximise button";
        EXPECT_FALSE(IsShown(Button(kServerListButtonType))) << "until the window has been in full screen";
        EXPECT_FALSE(IsShown(Button(kGmChatButtonType))) << "until the page names the GM";

        ExpectRect(ChildRectOf(Host()), GetParam().page, "page area");
        const GlobalSettings& s = config_->Settings();
        RECT logo = ChildRectOf(GetDlgItem(dialog_->Hwnd(), kGameLogoId));
        EXPECT_EQ(logo.left, s.logx);
        EXPECT_EQ(logo.top, s.logy);
        EXPECT_EQ(dialog_->TitleText(), s.title);
        EXPECT_TRUE(GetWindowLongPtrW(dialog_->Hwnd(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
    })});
}

INSTANTIATE_TEST_SUITE_P(
    , OpensMaximised,
    testing::Values(
        // Taskbar at the bottom: a window 1920 wide.
        MaximisedCase{{0, 0, 1920, 1040},
                      {{kCloseButtonType, {1886, 4, 1912, 26}},        // 1920 - 34
                       {kRestoreButtonType, {1858, 4, 1884, 26}},      // 1920 - 62
                       {kMinimiseButtonType, {1830, 4, 1856, 26}},     // 1920 - 90
                       {kHideButtonType, {1802, 4, 1828, 26}},         // 1920 - 118
                       {kFullScreenButtonType, {1774, 4, 1800, 26}},   // 1920 - 146
                       {kRefreshButtonType, {1720, 4, 1766, 26}},      // 1920 - 200
                       {kServiceButtonType, {1588, 4, 1652, 26}}},     // 1920 - 332
                      {0, 32, 1920, 1040}},
        // Taskbar at the top and left: a window 1860 wide, 1040 high.
        MaximisedCase{{60, 40, 1920, 1080},
                      {{kCloseButtonType, {1826, 4, 1852, 26}},        // 1860 - 34
                       {kRestoreButtonType, {1798, 4, 1824, 26}},      // 1860 - 62
                       {kMinimiseButtonType, {1770, 4, 1796, 26}},     // 1860 - 90
                       {kHideButtonType, {1742, 4, 1768, 26}},         // 1860 - 118
                       {kFullScreenButtonType, {1714, 4, 1740, 26}},   // 1860 - 146
                       {kRefreshButtonType, {1660, 4, 1706, 26}},      // 1860 - 200
                       {kServiceButtonType, {1528, 4, 1592, 26}}},     // 1860 - 332
                      {0, 32, 1860, 1040}}));

TEST_F(GameWindow, ThePageAreaStaysBlackUntilTheGamePageIsReady) {
    PlayModal(*dialog_, {Do([&] {
        // Redraw off leaves the host without WS_VISIBLE: the dialog paints black there.
        EXPECT_FALSE(IsShown(Host()));
        UpdateWindow(dialog_->Hwnd());
        EXPECT_EQ(ScreenPixel(dialog_->Hwnd(), 700, 500), RGB(0, 0, 0));
    })});
}

TEST_F(GameWindow, DrawsTheTitleBandMaximisedAndAllEightPiecesNormal) {
    WorkAreaOverride workArea({0, 0, 1920, 1040});
    // Row 28 of the band and a corner pixel of each piece, from the sheet.
    const COLORREF band = SheetPixel(*config_, 18, 28);
    const COLORREF topLeft = SheetPixel(*config_, 2, 2);
    const COLORREF bottomRight = SheetPixel(*config_, 39, 37);  // the last pixel of piece 8
    PlayModal(*dialog_, {Do([&] {
                             UpdateWindow(dialog_->Hwnd());
                             EXPECT_EQ(ScreenPixel(dialog_->Hwnd(), 700, 28), band) << "the band stretched";
                             EXPECT_EQ(ScreenPixel(dialog_->Hwnd(), 2, 900), RGB(0, 0, 0)) << "no left piece";
                             Command(kTitleButtonCommandBase + kRestoreButtonType);
                         }),
                         WaitUntil([&] { return !dialog_->IsMaximised(); }), Do([&] {
                             UpdateWindow(dialog_->Hwnd());
                             EXPECT_EQ(ScreenPixel(dialog_->Hwnd(), 2, 2), topLeft);
                             EXPECT_EQ(ScreenPixel(dialog_->Hwnd(), 700, 28), band);
                             EXPECT_EQ(ScreenPixel(dialog_->Hwnd(), 999, 599), bottomRight) << "1000 x 600";
                         })});
}

bool HasProgramIcons(HWND window) {
    return SendMessageW(window, WM_GETICON, ICON_BIG, 0) != 0 && SendMessageW(window, WM_GETICON, ICON_SMALL, 0) != 0;
}

TEST_F(GameWindow, AFailedSetUpStepLeavesTheWindowRunningUnmaximised) {
    // Without "config/logo.png" set-up ends after the title buttons.
    config_ = LoadSampleConfig(L"no-logo.exe");
    dialog_ = std::make_unique<CGameDialog>(*config_);
    dialog_->SetPageUrl(kGameUrl);
    dialog_->SetRestartProgram(recorder_.path);
    int toldSetUpEnded = 0;
    dialog_->SetOnSetUp([&] { ++toldSetUpEnded; });
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    PlayModal(*dialog_, {Do([&] {
        EXPECT_EQ(toldSetUpEnded, 1) << "the set-up has ended, early";
        EXPECT_TRUE(HasProgramIcons(dialog_->Hwnd())) << "the program's icons are given all the same";
        EXPECT_TRUE(IsWindowVisible(dialog_->Hwnd())) << "the window runs";
        EXPECT_FALSE(dialog_->IsSetUpDone());
        EXPECT_FALSE(dialog_->IsMaximised()) << "not maximised by set-up";
        ExpectRect(WindowRectOf(dialog_->Hwnd()), area, "moved onto the work area all the same");
        EXPECT_NE(Host(), nullptr);
        EXPECT_NE(Button(kCloseButtonType), nullptr);
        EXPECT_EQ(GetDlgItem(dialog_->Hwnd(), kGameLogoId), nullptr) << "no logo";
    })});
}

// --- The end of the set-up ------------------------------------------------------

TEST_F(GameWindow, TellsOnceThatItsSetUpHasEndedWithItsIconsGiven) {
    int told = 0;
    bool setUpWhenTold = false;
    bool iconsWhenTold = false;
    dialog_->SetOnSetUp([&] {
        ++told;
        setUpWhenTold = dialog_->IsSetUpDone() && GetDlgItem(dialog_->Hwnd(), kGameLogoId);
        iconsWhenTold = HasProgramIcons(dialog_->Hwnd());
    });
    PlayModal(*dialog_, {Do([&] {
        EXPECT_EQ(told, 1);
        EXPECT_TRUE(setUpWhenTold) << "told after the title buttons and the logo";
        EXPECT_TRUE(iconsWhenTold) << "the program's icons given by then";
    })});
}

// The width of the control's own window inside the page host, which
// put_Width sets.
long PageControlWidth(HWND host) {
    HWND control = GetWindow(host, GW_CHILD);
    if (!control) return -1;
    RECT r{};
    GetWindowRect(control, &r);
    return r.right - r.left;
}

TEST_F(GameWindow, ACollapseThatComesAfterTheGamePageShowedLeavesItShown) {
    PlayModal(*dialog_, {Do([&] {
        FireDocumentComplete(*dialog_, TopLevelBrowser(*dialog_), L"http://passport.game.localhost/login?from=game");
        EXPECT_TRUE(IsShown(Host())) << "the completed page shows";
        const long shownWidth = PageControlWidth(Host());
        EXPECT_GT(shownWidth, 0);
        SendMessageW(dialog_->Hwnd(), kCollapsePageHostMessage, 0, 0);
        EXPECT_EQ(PageControlWidth(Host()), shownWidth) << "a late collapse leaves the page as it is";
        EXPECT_TRUE(IsShown(Host()));
    })});
}

// --- The two own states -----------------------------------------------------------

TEST_F(GameWindow, TheFirstRestoreCentresTheConfiguredSize) {
    WorkAreaOverride workArea({0, 0, 1920, 1040});
    config_->Settings().minGameWidth = 1100;
    config_->Settings().minGameHeight = 650;
    PlayModal(*dialog_, {Do([&] { Command(kTitleButtonCommandBase + kRestoreButtonType); }),
                         WaitUntil([&] { return !dialog_->IsMaximised(); }), Do([&] {
                             ExpectRect(WindowRectOf(dialog_->Hwnd()), {410, 195, 1510, 845}, "first restore");
                             EXPECT_TRUE(IsShown(Button(kMaximiseButtonType)));
                             EXPECT_FALSE(IsShown(Button(kRestoreButtonType)));
                             // Inside the right piece (W5 = 4): 1100 - 34 - 4 and 1100 - 332 - 4.
                             ExpectRect(ChildRectOf(Button(kCloseButtonType)), {1062, 4, 1088, 26}, "close");
                             ExpectRect(ChildRectOf(Button(kServiceButtonType)), {764, 4, 828, 26}, "service");
                             // Inside the frame: from (W4, H2) = (4, 32) to
                             // (1100 - W5, 650 - H7) = (1096, 646).
                             ExpectRect(ChildRectOf(Host()), {4, 32, 1096, 646}, "page inside the frame");
                             // Moved and resized, the window still comes back to the same rectangle.
                             MoveWindow(dialog_->Hwnd(), 100, 100, 1300, 700, TRUE);
                             Command(kTitleButtonCommandBase + kMaximiseButtonType);
                         }),
                         WaitUntil([&] { return dialog_->IsMaximised(); }),
                         Do([&] { Command(kTitleButtonCommandBase + kRestoreButtonType); }),
                         WaitUntil([&] { return !dialog_->IsMaximised(); }), Do([&] {
                             ExpectRect(WindowRectOf(dialog_->Hwnd()), {410, 195, 1510, 845}, "same rectangle");
                         })});
}

TEST_F(GameWindow, HitTestingCursorsAndTheSizingClamp) {
    WorkAreaOverride workArea({0, 0, 1920, 1040});
    auto hit = [&](int x, int y) {
        POINT p = OnScreen(x, y);
        return int(dialog_->Send(WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)));
    };
    PlayModal(*dialog_, {Do([&] {
                             EXPECT_EQ(hit(1, 1), HTCLIENT) << "maximised: neither moved nor resized";
                             EXPECT_EQ(hit(700, 10), HTCLIENT);
                             Command(kTitleButtonCommandBase + kRestoreButtonType);
                         }),
                         WaitUntil([&] { return !dialog_->IsMaximised(); }), Do([&] {
                             // The normal window 1000 x 600 (the sample's minimum size).
                             EXPECT_EQ(hit(0, 0), HTTOPLEFT);
                             EXPECT_EQ(hit(999, 0), HTTOPRIGHT);
                             EXPECT_EQ(hit(0, 599), HTBOTTOMLEFT);
                             EXPECT_EQ(hit(999, 599), HTBOTTOMRIGHT);
                             EXPECT_EQ(hit(1, 300), HTLEFT);
                             EXPECT_EQ(hit(998, 300), HTRIGHT);
                             EXPECT_EQ(hit(500, 598), HTBOTTOM);
                             EXPECT_EQ(hit(500, 0), HTCAPTION) << "the top edge drags";
                             EXPECT_EQ(hit(500, 32), HTCAPTION) << "the band's lower line";
                             EXPECT_EQ(hit(500, 33), HTCLIENT);

                             EXPECT_TRUE(dialog_->Send(WM_SETCURSOR, WPARAM(dialog_->Hwnd()), MAKELPARAM(HTLEFT, WM_MOUSEMOVE)));
                             EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_SIZEWE));

                             RECT dragged{300, 100, 700, 300};  // left edge dragged far right
                             dialog_->Send(WM_SIZING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&dragged));
                             ExpectRect(dragged, {300, 100, 1300, 700}, "right and bottom give way");
                         })});
}

// The title-band double-click: maximised it is client area (strictly
// inside the band toggles); normal it is the caption (its lower line too).
struct DoubleClickCase {
    const char* name;
    bool maximised;
    int y;           // client y of the click
    bool onButton;   // at the close button's place
    bool toggles;
};

const DoubleClickCase kDoubleClicks[] = {
    {"maximised, inside the band", true, 16, false, true},
    {"maximised, the band's first line below the top", true, 1, false, true},
    {"maximised, the window's top line", true, 0, false, false},
    {"maximised, the band's lower edge line", true, 32, false, false},
    {"maximised, in the page", true, 300, false, false},
    {"maximised, on a title button", true, 16, true, false},
    {"normal, inside the band", false, 16, false, true},
    {"normal, the band's lower edge line", false, 32, false, true},
    {"normal, in the page", false, 300, false, false},
    {"normal, on a title button", false, 16, true, false},
};

class TitleBandDoubleClick : public GameWindow, public testing::WithParamInterface<DoubleClickCase> {};

TEST_P(TitleBandDoubleClick, TogglesByStateAndPlace) {
    const DoubleClickCase& c = GetParam();
    WorkAreaOverride workArea({0, 40, 1920, 1080});  // not at (0, 0): placement and screen differ
    std::vector<Step> steps;
    if (!c.maximised) {
        steps.push_back(Do([&] { Command(kTitleButtonCommandBase + kRestoreButtonType); }));
        steps.push_back(WaitUntil([&] { return !dialog_->IsMaximised(); }));
    }
    steps.push_back(Do([&] {
        // A place on the band that no title button covers, looked up in the
        // window itself as the sample's buttons move with its settings.
        int x = 0;
        for (int probe = 200; probe < 1000 && !x; probe += 4)
            if (ChildWindowFromPointEx(dialog_->Hwnd(), POINT{probe, 16}, CWP_SKIPINVISIBLE) == dialog_->Hwnd())
                x = probe;
        ASSERT_NE(x, 0) << "no free place on the band";
        if (c.onButton) {
            RECT button = ChildRectOf(Button(kCloseButtonType));
            x = (button.left + button.right) / 2;
        }
        POINT screen = OnScreen(x, c.y);
        if (c.maximised) {
            // A client double-click, seen by the modal loop's pre-translation.
            Post(WM_LBUTTONDBLCLK, 0, MAKELPARAM(x, c.y));
        } else {
            // The system's double-click on the non-client area, with its hit-test code.
            LRESULT code = dialog_->Send(WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
            if (code == HTCLIENT)
                Post(WM_LBUTTONDBLCLK, 0, MAKELPARAM(x, c.y));
            else
                Post(WM_NCLBUTTONDBLCLK, WPARAM(code), MAKELPARAM(screen.x, screen.y));
        }
    }));
    // Wait for the toggle; a case that must not toggle waits its time in vain.
    bool toggled = false;
    DWORD started = 0;
    steps.push_back({[&] {
                         if (!started) started = GetTickCount();
                         toggled = dialog_->IsMaximised() != c.maximised;
                         return toggled || GetTickCount() - started > 800;
                     },
                     5000});
    PlayModal(*dialog_, steps);
    EXPECT_EQ(toggled, c.toggles) << c.name;
}

INSTANTIATE_TEST_SUITE_P(, TitleBandDoubleClick, testing::ValuesIn(kDoubleClicks));

// --- Full screen ------------------------------------------------------------------

TEST_F(GameWindow, FullScreenCoversTheScreenAndComesBackMaximised) {
    WorkAreaOverride workArea({60, 40, 1920, 1080});
    PlayModal(*dialog_, {Do([&] { Command(kTitleButtonCommandBase + kFullScreenButtonType); }),
                         WaitUntil([&] { return dialog_->IsFullScreen() && IsWindowVisible(dialog_->Hwnd()); }),
                         Do([&] {
                             ExpectRect(WindowRectOf(dialog_->Hwnd()), {0, 0, 1920, 1080}, "full screen");
                             ExpectRect(ChildRectOf(Host()), {0, 0, 1920, 1080}, "page over all of it");
                             for (const auto& button : dialog_->Buttons())
                                 EXPECT_FALSE(IsShown(button->Hwnd())) << int(button->GetTag());
                             EXPECT_FALSE(IsShown(GetDlgItem(dialog_->Hwnd(), kGameLogoId)));
                             POINT corner{0, 0};
                             EXPECT_EQ(dialog_->Send(WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y)), HTCLIENT);
                             Command(kTitleButtonCommandBase + kFullScreenButtonType);
                         }),
                         WaitUntil([&] { return !dialog_->IsFullScreen() && IsWindowVisible(dialog_->Hwnd()); }),
                         Do([&] {
                             ExpectRect(WindowRectOf(dialog_->Hwnd()), {60, 40, 1920, 1080}, "back over the work area");
                             EXPECT_TRUE(dialog_->IsMaximised());
                             EXPECT_TRUE(IsShown(Button(kRestoreButtonType)));
                             EXPECT_FALSE(IsShown(Button(kMaximiseButtonType)));
                             EXPECT_TRUE(IsShown(Button(kServerListButtonType))) << "shown since full screen";
                             EXPECT_FALSE(IsShown(Button(kGmChatButtonType))) << "still waiting for the GM";
                             EXPECT_TRUE(IsShown(GetDlgItem(dialog_->Hwnd(), kGameLogoId)));
                             // Under the band of the 1860 x 1040 window.
                             ExpectRect(ChildRectOf(Host()), {0, 32, 1860, 1040}, "page laid out again");
                         })});
}

TEST_F(GameWindow, FullScreenFromTheNormalStateReturnsToIt) {
    WorkAreaOverride workArea({0, 0, 1920, 1040});
    PlayModal(*dialog_, {Do([&] { Command(kTitleButtonCommandBase + kRestoreButtonType); }),
                         WaitUntil([&] { return !dialog_->IsMaximised(); }),
                         Do([&] { Command(kTitleButtonCommandBase + kFullScreenButtonType); }),
                         WaitUntil([&] { return dialog_->IsFullScreen(); }), Do([&] {
                             ExpectRect(WindowRectOf(dialog_->Hwnd()), {0, 0, 1920, 1080}, "full screen");
                             Command(kTitleButtonCommandBase + kFullScreenButtonType);
                         }),
                         WaitUntil([&] { return !dialog_->IsFullScreen() && IsWindowVisible(dialog_->Hwnd()); }),
                         Do([&] {
                             EXPECT_FALSE(dialog_->IsMaximised());
                             ExpectRect(WindowRectOf(dialog_->Hwnd()), {460, 220, 1460, 820}, "the normal rectangle");
                             EXPECT_TRUE(IsShown(Button(kMaximiseButtonType)));
                             EXPECT_FALSE(IsShown(Button(kRestoreButtonType)));
                         })});
}

// --- Keys ---------------------------------------------------------------------------

// A child of the window that records the keys dispatched to it.
class KeyRecorder : public Window {
public:
    explicit KeyRecorder(HWND parent) {
        RECT r{700, 300, 800, 400};
        CreateEx(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, r, parent, 4000);
        OnMessage(WM_KEYDOWN, [this](WPARAM key, LPARAM) {
            keys.push_back(UINT(key));
            return LRESULT(0);
        });
    }
    std::vector<UINT> keys;
};

TEST_F(GameWindow, FunctionKeysRunTheShortcutTableAndNeverReachThePage) {
    std::unique_ptr<KeyRecorder> recorder;
    PlayModal(*dialog_, {Do([&] {
                             recorder = std::make_unique<KeyRecorder>(dialog_->Hwnd());
                             // F5: the refresh button's type binds nothing; F9: never; 'A' goes through.
                             for (UINT key : {UINT(VK_F5), UINT(VK_F9), UINT('A'), UINT(VK_RETURN), UINT(VK_ESCAPE)})
                                 Post(WM_KEYDOWN, key, 1, recorder->Hwnd());
                         }),
                         WaitUntil([&] { return recorder->keys.size() >= 3; }), Do([&] {
                             EXPECT_EQ(recorder->keys, (std::vector<UINT>{'A', VK_RETURN, VK_ESCAPE}))
                                 << "function keys are swallowed; Enter and Escape reach the focused window";
                             EXPECT_TRUE(IsWindowVisible(dialog_->Hwnd())) << "Escape does not cancel";
                             EXPECT_FALSE(FindMessageBox()) << "Enter presses nothing";
                             EXPECT_FALSE(dialog_->IsFullScreen());
                             // F8 is the full-screen button's shortCut, sent to the page's own window.
                             Post(WM_KEYDOWN, VK_F8, 1, GetWindow(Host(), GW_CHILD));
                         }),
                         WaitUntil([&] { return dialog_->IsFullScreen(); }),
                         Do([&] { Post(WM_KEYDOWN, VK_F8, 1, recorder->Hwnd()); }),
                         WaitUntil([&] { return !dialog_->IsFullScreen(); }), Do([&] {
                             // F6 is [menu1]: cache clearing with its confirmation.
                             Post(WM_KEYDOWN, VK_F6, 1, recorder->Hwnd());
                         }),
                         WaitUntil([&] {
                             auto box = FindMessageBox();
                             if (!box) return false;
                             PostMessageW(box->window, WM_COMMAND, IDCANCEL, 0);
                             return true;
                         })});
}

TEST_F(GameWindow, ALaterBindingPassTakesTheSlot) {
    // The minimise button's pass comes after the full-screen button's: both on 8.
    for (GameButtonItem& item : config_->GameButtons())
        if (item.type == kMinimiseButtonType) item.shortCut = 8;
    PlayModal(*dialog_, {Do([&] { Post(WM_KEYDOWN, VK_F8, 1); }),
                         WaitUntil([&] { return IsIconic(dialog_->Hwnd()) != FALSE; }), Do([&] {
                             EXPECT_FALSE(dialog_->IsFullScreen());
                             ShowWindow(dialog_->Hwnd(), SW_RESTORE);
                         })});
}

TEST_F(GameWindow, TheMenuCommandsComeBeforeTheRouting) {
    // 1525 + the [menu%d] type: 1 close, 2 cache, 3 full screen, 5 hide; 1529 nothing.
    auto answer = [](int button) {
        return WaitUntil([button] {
            auto box = FindMessageBox();
            if (!box) return false;
            PostMessageW(box->window, WM_COMMAND, WPARAM(button), 0);
            return true;
        });
    };
    PlayModal(*dialog_, {Do([&] { Command(1528); }), WaitUntil([&] { return dialog_->IsFullScreen(); }),
                         Do([&] { Command(1528); }), WaitUntil([&] { return !dialog_->IsFullScreen(); }),
                         Do([&] { Command(1530); }), WaitUntil([&] { return !IsWindowVisible(dialog_->Hwnd()); }),
                         Do([&] {
                             EXPECT_TRUE(dialog_->TrayIconShown());
                             dialog_->Send(kTrayMessage, kTrayIconId, WM_LBUTTONUP);
                             Command(1529);
                             Command(1526);
                         }),
                         answer(IDCANCEL), Do([&] {
                             EXPECT_TRUE(IsWindowVisible(dialog_->Hwnd()));
                             EXPECT_FALSE(recorder_.AnythingRan()) << "Cancel starts nothing";
                         })});
    EXPECT_FALSE(recorder_.AnythingRan()) << "Cancel starts nothing";
}

// --- Right clicks into the page ------------------------------------------------------

// A child window that records the right-button messages reaching it.
class RightButtonRecorder : public Window {
public:
    RightButtonRecorder(HWND parent, const RECT& rect) {
        CreateEx(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, rect, parent, 4001);
        for (UINT message : {UINT(WM_RBUTTONDOWN), UINT(WM_RBUTTONUP)})
            OnMessage(message, [this, message](WPARAM, LPARAM) {
                received.push_back(message);
                return LRESULT(0);
            });
    }
    std::vector<UINT> received;
};

enum class State { kMaximised, kNormal, kFullScreen };
// Where the click goes: the page host, the game window itself, or a
// recorder covering a side window (moved to `sideWindowAt` first).
enum class Target { kPage, kGameWindow, kGmChat, kServerList };

struct RightClickCase {
    const char* name;
    State state;
    Target target;
    POINT sideWindowAt;  // on the screen; the maximised window's client coordinates are the screen's here
    POINT at;            // the click, in the target's client coordinates
    std::vector<std::wstring> press;  // clientCallJs's arguments for the press; none: nothing reaches the page
};

// On a work area of 1920 x 1040 at (0, 0); the sample's pieces: left W4 = 4,
// band H2 = 32.
const RightClickCase kRightClicks[] = {
    // Normal: 1000 x 600 at (460, 220); the page inside the left piece, under
    // the band: x - 460 - 4, y - 220 - 32.
    {"normal, in the page", State::kNormal, Target::kPage, {}, {100, 50}, {L"2", L"100", L"50", L"0"}},
    {"normal, on the left piece: left of the page", State::kNormal, Target::kGameWindow, {}, {2, 300},
     {L"2", L"-2", L"268", L"0"}},
    {"normal, in the title band", State::kNormal, Target::kGameWindow, {}, {500, 20}, {}},
    // Full screen: the page covers the screen from its corner, no band.
    {"full screen, in the page", State::kFullScreen, Target::kPage, {}, {100, 50}, {L"2", L"100", L"50", L"0"}},
    {"full screen, where the band was", State::kFullScreen, Target::kPage, {}, {700, 20},
     {L"2", L"700", L"20", L"0"}},
    // A side window keeps its right clicks: the game page under it learns
    // of none (it would act where the player never clicked).
    {"GM chat window over the page", State::kMaximised, Target::kGmChat, {741, 313}, {100, 100}, {}},
    {"GM chat window over the title band", State::kMaximised, Target::kGmChat, {700, 0}, {100, 10}, {}},
    {"server list panel", State::kMaximised, Target::kServerList, {600, 40}, {10, 10}, {}},
};

void PrintTo(const RightClickCase& c, std::ostream* out) { *out << c.name; }

class RightClicks : public GameWindow, public testing::WithParamInterface<RightClickCase> {
protected:
    bool InState() const {
        const RightClickCase& c = GetParam();
        bool state = c.state == State::kNormal       ? !dialog_->IsMaximised()
                     : c.state == State::kFullScreen ? dialog_->IsFullScreen() && IsWindowVisible(dialog_->Hwnd())
                                                     : dialog_->IsMaximised();
        if (c.target == Target::kGmChat) return state && IsWindowVisible(dialog_->GmChat()->Hwnd());
        if (c.target == Target::kServerList) return state && dialog_->ServerList();
        return state;
    }
    // The window the click is posted to.
    HWND PlaceTarget() {
        const RightClickCase& c = GetParam();
        if (c.target == Target::kPage) return Host();
        if (c.target == Target::kGameWindow) return dialog_->Hwnd();
        HWND side = c.target == Target::kGmChat ? dialog_->GmChat()->Hwnd() : dialog_->ServerList()->Hwnd();
        RECT client{};
        GetClientRect(side, &client);
        SetWindowPos(side, nullptr, c.sideWindowAt.x, c.sideWindowAt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        sideRecorder_ = std::make_unique<RightButtonRecorder>(side, client);
        return sideRecorder_->Hwnd();
    }

    ScriptDouble script_;
    FakeHtmlDocument document_{&script_};
    FakeDocumentFrame frame_{document_.Dispatch()};
    std::unique_ptr<RightButtonRecorder> sideRecorder_;
};

TEST_P(RightClicks, ReachThePageAtItsOwnCoordinatesOrNotAtAll) {
    using Arguments = std::vector<std::wstring>;
    const RightClickCase& c = GetParam();
    WorkAreaOverride workArea({0, 0, 1920, 1040});
    // A shifted press in the page comes last: once it has reached the
    // script, the click before it has been handled. The calls before it
    // are the click's.
    auto lastPress = [&] {
        return std::find_if(script_.calls.begin(), script_.calls.end(), [](const ScriptDouble::Call& call) {
            return call.name == "clientCallJs" && !call.arguments.empty() && call.arguments.back() == L"1";
        });
    };
    PlayModal(*dialog_,
              {Do([&] {
                   // The page's script, reached through a completed frame of the login page.
                   FireDocumentComplete(*dialog_, frame_.Dispatch(), L"http://passport.game.localhost/login?from=game");
                   if (c.state == State::kNormal) Command(kTitleButtonCommandBase + kRestoreButtonType);
                   if (c.state == State::kFullScreen) Command(kTitleButtonCommandBase + kFullScreenButtonType);
                   if (c.target == Target::kGmChat) Command(kTitleButtonCommandBase + kGmChatButtonType);
                   if (c.target == Target::kServerList) Command(kTitleButtonCommandBase + kServerListButtonType);
               }),
               WaitUntil([&] { return InState(); }), Do([&] {
                   HWND target = PlaceTarget();
                   Post(WM_RBUTTONDOWN, 0, MAKELPARAM(c.at.x, c.at.y), target);
                   Post(WM_RBUTTONUP, 0, MAKELPARAM(c.at.x, c.at.y), target);
                   Post(WM_RBUTTONDOWN, MK_SHIFT, MAKELPARAM(5, 5), Host());
               }),
               WaitUntil([&] { return lastPress() != script_.calls.end(); })});
    ASSERT_NE(lastPress(), script_.calls.end());
    const std::vector<ScriptDouble::Call> before(script_.calls.begin(), lastPress());
    if (c.press.empty()) {
        EXPECT_TRUE(before.empty()) << c.name << ": nothing reaches the page";
    } else {
        Arguments release = c.press;
        release[0] = L"3";
        ASSERT_EQ(before.size(), 4u) << c.name;
        EXPECT_EQ(before[0].name, "clientCallJs");
        EXPECT_EQ(before[0].arguments, c.press) << c.name;
        EXPECT_EQ(before[1].name, "isReady");
        EXPECT_EQ(before[2].arguments, release) << c.name;
        EXPECT_EQ(before[3].name, "isReady");
    }
    if (sideRecorder_) {
        EXPECT_EQ(sideRecorder_->received, (std::vector<UINT>{WM_RBUTTONDOWN, WM_RBUTTONUP}))
            << c.name << ": the side window gets its own click";
    }
}

INSTANTIATE_TEST_SUITE_P(, RightClicks, testing::ValuesIn(kRightClicks));

// --- Tray and boss key ---------------------------------------------------------------

// Whether the notification area holds the window's icon (the shell
// refuses to modify an icon it does not have).
bool TrayHasIcon(HWND owner) {
    NOTIFYICONDATAA probe{};
    probe.cbSize = NOTIFYICONDATAA_V2_SIZE;
    probe.hWnd = owner;
    probe.uID = kTrayIconId;
    return Shell_NotifyIconA(NIM_MODIFY, &probe) != FALSE;
}

void PressAltD() {
    INPUT keys[4] = {};
    const WORD codes[4] = {VK_MENU, 'D', 'D', VK_MENU};
    for (int i = 0; i < 4; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = codes[i];
        keys[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
    }
    SendInput(4, keys, sizeof(INPUT));
}

TEST_F(GameWindow, AltDHidesToTheTrayAndBringsTheWindowBack) {
    PlayModal(*dialog_, {Do([&] {
                             EXPECT_FALSE(TrayHasIcon(dialog_->Hwnd()));
                             SetForegroundWindow(dialog_->Hwnd());
                             PressAltD();
                         }),
                         WaitUntil([&] { return !IsWindowVisible(dialog_->Hwnd()); }), Do([&] {
                             EXPECT_TRUE(TrayHasIcon(dialog_->Hwnd()));
                             PressAltD();  // hidden: the same key shows the window again
                         }),
                         WaitUntil([&] { return IsWindowVisible(dialog_->Hwnd()) != FALSE; }),
                         Do([&] { EXPECT_FALSE(TrayHasIcon(dialog_->Hwnd())); })});
}

class TrayClick : public GameWindow, public testing::WithParamInterface<UINT> {};

TEST_P(TrayClick, OnlyIconOneTwentyEightsReleaseOrDoubleClickShowsTheWindow) {
    PlayModal(*dialog_, {Do([&] { Command(kTitleButtonCommandBase + kHideButtonType); }),
                         WaitUntil([&] { return !IsWindowVisible(dialog_->Hwnd()); }), Do([&] {
                             EXPECT_TRUE(TrayHasIcon(dialog_->Hwnd()));
                             EXPECT_EQ(dialog_->Send(kTrayMessage, 127, GetParam()), 1) << "another icon";
                             EXPECT_EQ(dialog_->Send(kTrayMessage, kTrayIconId, WM_MOUSEMOVE), 0);
                             EXPECT_EQ(dialog_->Send(kTrayMessage, kTrayIconId, WM_LBUTTONDOWN), 0);
                             EXPECT_FALSE(IsWindowVisible(dialog_->Hwnd())) << "moving or pressing does nothing";
                             EXPECT_EQ(dialog_->Send(kTrayMessage, kTrayIconId, GetParam()), 0);
                             EXPECT_TRUE(IsWindowVisible(dialog_->Hwnd()));
                             EXPECT_FALSE(TrayHasIcon(dialog_->Hwnd()));
                         })});
}

INSTANTIATE_TEST_SUITE_P(, TrayClick, testing::Values(UINT(WM_LBUTTONUP), UINT(WM_LBUTTONDBLCLK), UINT(WM_RBUTTONUP)));

TEST_F(GameWindow, ClosingTheWindowGivesBackTheIconAndTheHotKey) {
    PlayModal(*dialog_, {Do([&] { Command(kTitleButtonCommandBase + kHideButtonType); }),
                         WaitUntil([&] { return TrayHasIcon(dialog_->Hwnd()); })});
    EXPECT_FALSE(dialog_->TrayIconShown());
    // Alt+D is free again: another window can have it.
    HWND other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(RegisterHotKey(other, 1, MOD_ALT, 'D'));
    UnregisterHotKey(other, 1);
    DestroyWindow(other);
}

// --- Page script in full screen ------------------------------------------------------

// A step that is done once `ms` have passed since it first ran: time for
// something that must not happen (a flash step, a posted toggle) to show.
Step Wait(DWORD ms) {
    auto started = std::make_shared<DWORD>(0);
    return {[started, ms] {
                if (!*started) *started = GetTickCount();
                return GetTickCount() - *started >= ms;
            },
            ms + 5000};
}

TEST_F(GameWindow, PageScriptInFullScreenChangesOnlyWhatItRecords) {
    WorkAreaOverride workArea({0, 0, 1920, 1040});
    // The first link button becomes a type-18 button, with its check box.
    for (GameButtonItem& item : config_->GameButtons())
        if (item.type == kLinkButtonType) {
            item.type = kCheckBoxButtonType;
            break;
        }
    HWND checkBox = nullptr;
    auto external = [&] { return dialog_->Bridge(); };
    PlayModal(*dialog_,
              {// Restored once (so Is360Game acts), maximised again, the server list open.
               Do([&] { Command(kTitleButtonCommandBase + kRestoreButtonType); }),
               WaitUntil([&] { return !dialog_->IsMaximised(); }),
               Do([&] { Command(kTitleButtonCommandBase + kMaximiseButtonType); }),
               WaitUntil([&] { return dialog_->IsMaximised(); }),
               Do([&] { Command(kTitleButtonCommandBase + kServerListButtonType); }),
               WaitUntil([&] { return dialog_->ServerList() && IsWindowVisible(dialog_->ServerList()->Hwnd()); }),
               Do([&] {
                   checkBox = GetDlgItem(dialog_->Hwnd(), kGameCheckBoxId);
                   ASSERT_TRUE(IsShown(checkBox));
                   Command(kTitleButtonCommandBase + kFullScreenButtonType);
               }),
               WaitUntil([&] { return dialog_->IsFullScreen() && IsWindowVisible(dialog_->Hwnd()); }), Do([&] {
                   EXPECT_FALSE(IsShown(checkBox)) << "the check box goes with its button";
                   EXPECT_FALSE(IsShown(dialog_->ServerList()->Hwnd())) << "and the server list panel";
                   // The page retitles the game, asks for a relayout, names the GM and has a message.
                   EXPECT_EQ(CallAsScript(external(), L"JsCallClient", {TextArgument(L"6"), TextArgument(L"S2")}), S_OK);
                   EXPECT_EQ(CallAsScript(external(), L"Is360Game", {}), S_OK);
                   EXPECT_EQ(CallAsScript(external(), L"getGsName", {TextArgument(L"GM")}), S_OK);
                   EXPECT_EQ(CallAsScript(external(), L"getNewMsg", {}), S_OK);
               }),
               Wait(1300),  // two flash steps
               Do([&] {
                   ExpectRect(ChildRectOf(Host()), {0, 0, 1920, 1080}, "the page still covers the screen");
                   for (const auto& button : dialog_->Buttons())
                       EXPECT_FALSE(IsShown(button->Hwnd())) << "no button over the game: " << int(button->GetTag());
                   EXPECT_FALSE(IsShown(checkBox));
                   EXPECT_FALSE(IsShown(dialog_->ServerList()->Hwnd()));
                   EXPECT_EQ(dialog_->TitleText(), std::string(config_->Settings().title) + "-S2") << "recorded";
                   Command(kTitleButtonCommandBase + kFullScreenButtonType);
               }),
               WaitUntil([&] { return !dialog_->IsFullScreen() && IsWindowVisible(dialog_->Hwnd()); }), Do([&] {
                   ExpectRect(ChildRectOf(Host()), {0, 32, 1920, 1040}, "laid out under the band again");
                   EXPECT_TRUE(IsShown(Button(kGmChatButtonType))) << "the GM named in full screen";
                   EXPECT_TRUE(IsShown(checkBox));
                   EXPECT_TRUE(IsShown(dialog_->ServerList()->Hwnd())) << "open before, open again";
                   EXPECT_EQ(dialog_->TitleText(), std::string(config_->Settings().title) + "-S2");
               })});
}

// --- Closing while a confirmation is open ---------------------------------------------

int MessageBoxesShown() {
    int count = 0;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM param) -> BOOL {
            if (IsWindowVisible(window) && GetDlgItem(window, 0xFFFF)) ++*reinterpret_cast<int*>(param);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

// Every box answered with `button`, the last one as the step's end (the
// window may end with it).
Step AnswerEveryBox(int button) {
    return WaitUntil([button] {
        auto box = FindMessageBox();
        if (!box) return true;
        bool last = MessageBoxesShown() == 1;
        PostMessageW(box->window, WM_COMMAND, WPARAM(button), 0);
        return last;
    });
}

TEST_F(GameWindow, WhateverArrivesDuringTheCloseBoxStartsOneInstanceAndShowsOneBox) {
    // Alt+D closes in this deployment: the close button owns slot 9.
    for (GameButtonItem& item : config_->GameButtons()) {
        if (item.type == kHideButtonType) item.shortCut = 0;
        if (item.type == kCloseButtonType) item.shortCut = 9;
    }
    int mostBoxes = 0;
    INT_PTR result = PlayModal(
        *dialog_,
        {Do([&] { Command(kTitleButtonCommandBase + kCloseButtonType); }),
         WaitUntil([&] { return FindMessageBox().has_value(); }), Do([&] {
             // Inside the box's own loop: Alt+F4, the close button and the
             // close menu command again, the cache box, the hot key...
             Post(WM_CLOSE);
             Command(kTitleButtonCommandBase + kCloseButtonType);
             Command(1526);
             Command(1527);
             Post(WM_HOTKEY, kBossKeyId, MAKELPARAM(MOD_ALT, 'D'));
             // ...and the page restarts the program.
             EXPECT_EQ(CallAsScript(dialog_->Bridge(), L"JsCallClient", {TextArgument(L"2")}), S_OK);
         }),
         // A second for the posted requests to arrive, counting the boxes.
         {[&, started = DWORD(0)]() mutable {
              if (!started) started = GetTickCount();
              mostBoxes = std::max(mostBoxes, MessageBoxesShown());
              return GetTickCount() - started > 1000;
          },
          10000},
         AnswerEveryBox(IDOK)});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(mostBoxes, 1) << "one box at a time";
    EXPECT_EQ(recorder_.Starts(), 1) << "one new instance";
}

// --- The tray icon as the only way back ------------------------------------------------

// The icon the window would add, added by someone else first: the shell
// refuses a second icon of the same owner and id.
bool AddIconFor(HWND owner) {
    NOTIFYICONDATAA data{};
    data.cbSize = NOTIFYICONDATAA_V2_SIZE;
    data.hWnd = owner;
    data.uID = kTrayIconId;
    data.uFlags = NIF_ICON;
    data.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    return Shell_NotifyIconA(NIM_ADD, &data) != FALSE;
}

void RemoveIconOf(HWND owner) {
    NOTIFYICONDATAA data{};
    data.cbSize = NOTIFYICONDATAA_V2_SIZE;
    data.hWnd = owner;
    data.uID = kTrayIconId;
    Shell_NotifyIconA(NIM_DELETE, &data);
}

TEST_F(GameWindow, TheBossKeyNeverHidesWithoutATrayIcon) {
    PlayModal(*dialog_, {Do([&] {
                             ASSERT_TRUE(AddIconFor(dialog_->Hwnd()));
                             Command(kTitleButtonCommandBase + kHideButtonType);
                         }),
                         Wait(800), Do([&] {
                             EXPECT_TRUE(IsWindowVisible(dialog_->Hwnd())) << "no icon of its own: the window stays";
                             EXPECT_FALSE(dialog_->TrayIconShown());
                             RemoveIconOf(dialog_->Hwnd());
                             Command(kTitleButtonCommandBase + kHideButtonType);
                         }),
                         WaitUntil([&] { return !IsWindowVisible(dialog_->Hwnd()); }),
                         Do([&] { dialog_->Send(kTrayMessage, kTrayIconId, WM_LBUTTONUP); })});
}

// The shell made its taskbar anew (Explorer restarted): it knows no icons.
struct TaskbarCase {
    const char* name;
    bool shellRefusesTheIcon;
};

class NewTaskbar : public GameWindow, public testing::WithParamInterface<TaskbarCase> {};

TEST_P(NewTaskbar, GetsTheIconBackOrTheWindowComesBack) {
    const TaskbarCase& c = GetParam();
    const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    PlayModal(*dialog_, {Do([&] { Command(kTitleButtonCommandBase + kHideButtonType); }),
                         WaitUntil([&] { return !IsWindowVisible(dialog_->Hwnd()); }), Do([&] {
                             RemoveIconOf(dialog_->Hwnd());
                             ASSERT_FALSE(TrayHasIcon(dialog_->Hwnd()));
                             if (c.shellRefusesTheIcon) {
                                 ASSERT_TRUE(AddIconFor(dialog_->Hwnd()));
                             }
                             dialog_->Send(taskbarCreated);
                             if (c.shellRefusesTheIcon) {
                                 EXPECT_TRUE(IsWindowVisible(dialog_->Hwnd())) << c.name << ": never hidden without an icon";
                                 EXPECT_FALSE(dialog_->TrayIconShown());
                                 RemoveIconOf(dialog_->Hwnd());
                             } else {
                                 EXPECT_TRUE(TrayHasIcon(dialog_->Hwnd())) << c.name;
                                 EXPECT_FALSE(IsWindowVisible(dialog_->Hwnd()));
                                 EXPECT_EQ(dialog_->Send(kTrayMessage, kTrayIconId, WM_LBUTTONUP), 0);
                                 EXPECT_TRUE(IsWindowVisible(dialog_->Hwnd())) << "the new icon brings it back";
                                 EXPECT_FALSE(TrayHasIcon(dialog_->Hwnd()));
                             }
                         })});
}

INSTANTIATE_TEST_SUITE_P(, NewTaskbar,
                         testing::Values(TaskbarCase{"the shell takes the icon again", false},
                                         TaskbarCase{"the shell refuses it", true}));

// Holding Alt+D must not hide and show the window at the keyboard's repeat
// rate. Wine reports a held hot key once whatever the flags (a held D sent
// with SendInput hides the window once either way), so the registration
// itself is checked: asked without auto-repeat, and without the flag only
// where an older system refuses it.
struct RegistrationCase {
    const char* name;
    DWORD firstError;  // 0: the first call succeeds
    std::vector<UINT> modifiersAsked;
    bool registered;
};

class BossKeyRegistration : public testing::TestWithParam<RegistrationCase> {};

TEST_P(BossKeyRegistration, AsksWithoutAutoRepeat) {
    const RegistrationCase& c = GetParam();
    std::vector<UINT> asked;
    HotKey key([&](HWND, int, UINT modifiers, UINT) -> BOOL {
        asked.push_back(modifiers);
        if (asked.size() == 1 && c.firstError) {
            SetLastError(c.firstError);
            return FALSE;
        }
        return TRUE;
    });
    EXPECT_EQ(key.Register(nullptr, kBossKeyId, MOD_ALT, 'D'), c.registered) << c.name;
    EXPECT_EQ(asked, c.modifiersAsked) << c.name;
}

constexpr UINT kNoRepeat = 0x4000;  // MOD_NOREPEAT

INSTANTIATE_TEST_SUITE_P(
    , BossKeyRegistration,
    testing::Values(RegistrationCase{"the system knows the flag", 0, {MOD_ALT | kNoRepeat}, true},
                    RegistrationCase{"an older system refuses the flag", ERROR_INVALID_PARAMETER,
                                     {MOD_ALT | kNoRepeat, MOD_ALT}, true},
                    RegistrationCase{"another program owns Alt+D", ERROR_HOTKEY_ALREADY_REGISTERED,
                                     {MOD_ALT | kNoRepeat}, false}));

TEST(BossKeyRegistrationOnTheSystem, TakesTheKeyWithTheFlag) {
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    {
        HotKey key;
        EXPECT_TRUE(key.Register(window, 7, MOD_ALT, 'K'));
        EXPECT_FALSE(RegisterHotKey(other, 8, MOD_ALT, 'K')) << "the key is taken";
    }
    EXPECT_TRUE(RegisterHotKey(other, 8, MOD_ALT | kNoRepeat, 'K')) << "given back; the system takes the flag";
    UnregisterHotKey(other, 8);
    DestroyWindow(other);
    DestroyWindow(window);
}

// What the tip shows once the pointer has come over the button.
std::wstring TipOf(CxSkinButton* button, HWND owner) {
    wchar_t text[256] = {};
    if (!button) return L"";
    button->Send(WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    if (!button->GetTip()) return L"";
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = owner;
    tool.uId = reinterpret_cast<UINT_PTR>(button->Hwnd());
    tool.lpszText = text;
    SendMessageW(button->GetTip(), TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
    return text;
}

TEST_F(GameWindow, WhenAltDBelongsToAnotherProgramTheHideButtonsTipSaysSo) {
    HWND other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(RegisterHotKey(other, 1, MOD_ALT, 'D'));
    std::wstring configured;
    for (const GameButtonItem& item : config_->GameButtons())
        if (item.type == kHideButtonType) configured = WideFromAnsi(item.tips);
    PlayModal(*dialog_, {Do([&] {
                             EXPECT_FALSE(dialog_->BossKeyRegistered());
                             EXPECT_EQ(TipOf(dialog_->FindButtonByType(kHideButtonType), dialog_->Hwnd()),
                                       configured + L" (Alt+D 已被其他程序占用)");
                             Command(kTitleButtonCommandBase + kHideButtonType);
                         }),
                         WaitUntil([&] { return !IsWindowVisible(dialog_->Hwnd()); }),
                         Do([&] { dialog_->Send(kTrayMessage, kTrayIconId, WM_LBUTTONUP); })});
    UnregisterHotKey(other, 1);
    DestroyWindow(other);
}

// --- Double-clicks in the side windows ---------------------------------------------------

struct SideDoubleClickCase {
    const char* name;
    Target target;
    POINT sideWindowAt;  // screen (the chat window) or client (the panel) coordinates: alike, maximised at (0, 0)
};

class SideWindowDoubleClick : public GameWindow, public testing::WithParamInterface<SideDoubleClickCase> {};

TEST_P(SideWindowDoubleClick, OverTheTitleBandLeavesTheGameWindowAlone) {
    const SideDoubleClickCase& c = GetParam();
    WorkAreaOverride workArea({0, 0, 1920, 1040});
    auto side = [&] { return c.target == Target::kGmChat ? dialog_->GmChat()->Hwnd() : dialog_->ServerList()->Hwnd(); };
    PlayModal(*dialog_,
              {Do([&] {
                   Command(kTitleButtonCommandBase +
                           (c.target == Target::kGmChat ? kGmChatButtonType : kServerListButtonType));
               }),
               WaitUntil([&] {
                   return c.target == Target::kGmChat ? IsWindowVisible(dialog_->GmChat()->Hwnd()) != FALSE
                                                      : dialog_->ServerList() != nullptr;
               }),
               Do([&] {
                   SetWindowPos(side(), HWND_TOP, c.sideWindowAt.x, c.sideWindowAt.y, 0, 0, SWP_NOSIZE);
                   Post(WM_LBUTTONDBLCLK, 0, MAKELPARAM(10, 10), side());  // 10 pixels into the band
               }),
               Wait(800), Do([&] {
                   EXPECT_TRUE(dialog_->IsMaximised()) << c.name;
                   // The band's own double-click still restores.
                   Post(WM_LBUTTONDBLCLK, 0, MAKELPARAM(606, 16));
               }),
               WaitUntil([&] { return !dialog_->IsMaximised(); })});
}

INSTANTIATE_TEST_SUITE_P(, SideWindowDoubleClick,
                         testing::Values(SideDoubleClickCase{"the GM chat window", Target::kGmChat, {700, 0}},
                                         SideDoubleClickCase{"the server list panel", Target::kServerList, {600, 0}}));

}  // namespace
