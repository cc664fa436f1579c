// What the player sees against what pack's preview draws: the real
// packaged program is started from outside, and once its windows are made
// the screen (under Xvfb the X display, read through the screen's device
// context) must show what the preview's own layout and drawing give for
// the same deployment and state, wherever the preview knows it (pages,
// texts and the buttons that appear later are not compared). On a
// difference the screen, the expectation and a difference picture are
// written to the packages' folder, under screen-differences.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/client_config.h"
#include "display_scale.h"
#include "file_io.h"
#include "game/game_dialog_win.h"
#include "game/game_layout.h"
#include "picture_codec.h"
#include "preview_layout.h"
#include "process_driver.h"
#include "screen_capture_win.h"
#include "screen_match.h"
#include "server_list_preview.h"

namespace {

// A package's settings and pictures, read as the program reads its own.
std::unique_ptr<CClientConfig> ConfigOf(const std::wstring& package) {
    std::ifstream in(Narrow(package), std::ios::binary);
    auto bytes = std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                        std::istreambuf_iterator<char>());
    auto config = std::make_unique<CClientConfig>();
    EXPECT_TRUE(config->OpenArchiveBytes({bytes, bytes->data()}, bytes->size()) &&
                config->LoadIni("config/cg.txt") && config->ReadSettings())
        << Narrow(package);
    return config;
}

Picture Decoded(CClientConfig& config, const std::string& name) {
    DecodedPicture decoded = DecodeMember(config, name.c_str());
    EXPECT_EQ(decoded.result, DecodedPicture::kDecoded) << name << ": " << decoded.problem;
    return decoded.picture;
}


RECT RectOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// Waits (a few seconds at most: the display server shows what was painted
// a moment later) until the screen shows `expected` at the window's place.
// On failure, writes the pictures and says where.
::testing::AssertionResult ScreenShows(HWND window, const Picture& expected, const std::string& name) {
    ScreenComparison comparison;
    Picture shown;
    RECT place{};
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (attempt) Sleep(50);
        place = RectOf(window);
        shown = ScreenPicture();
        comparison = CompareWithScreen(expected, shown, place.left, place.top);
        if (comparison.Matches()) return ::testing::AssertionSuccess();
    }
    std::wstring folder = PackagesFolder() + L"\\screen-differences";
    CreateDirectoryW(folder.c_str(), nullptr);
    std::string base = Narrow(folder) + "\\" + name;
    WriteWholeFile(base + "-screen.png", EncodePng(shown));
    WriteWholeFile(base + "-expected.png", EncodePng(expected));
    WriteWholeFile(base + "-difference.png", EncodePng(comparison.difference));
    return ::testing::AssertionFailure() << name << ": " << comparison.differing << " of " << comparison.compared
                                         << " pixels differ from the preview at (" << place.left << ", "
                                         << place.top << "); see " << base << "-difference.png";
}

// The part `r` of `picture`, as a picture of its own.
Picture Cut(const Picture& picture, const LayoutRect& r) {
    Picture part(std::max(r.right - r.left, 0), std::max(r.bottom - r.top, 0));
    for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < part.width; ++x)
            if (picture.Contains(r.left + x, r.top + y)) part.At(x, y) = picture.At(r.left + x, r.top + y);
    return part;
}

// A window of the game window's and the part of the expectation it shows.
struct Element {
    HWND window;
    LayoutRect place;  // in the expectation
    std::string name;
};

// The shown title buttons and the logo of the maximised game window, each
// found at its place (a type may have several buttons).
std::vector<Element> ElementsOf(HWND window, const GameWindowLayout& layout) {
    const RECT frame = RectOf(window);
    std::vector<Element> elements;
    auto add = [&](UINT id, const LayoutRect& place, const std::string& name) {
        for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            RECT at = RectOf(child);
            if (UINT(GetDlgCtrlID(child)) == id && at.left - frame.left == place.left && at.top - frame.top == place.top)
                return elements.push_back({child, place, name});
        }
        ADD_FAILURE() << name << " is not at its place";
    };
    for (const GameWindowLayout::Button& button : layout.buttons)
        if (button.visibility == GameWindowLayout::kShown)
            add(kTitleButtonCommandBase + UINT(button.type), button.picture.destination,
                "title button " + std::to_string(button.record + 1) + " (type " + std::to_string(button.type) + ")");
    add(kGameLogoId, layout.logo, "the logo");
    return elements;
}

// The names of the elements the screen shows at their windows' places as
// `expected` draws them.
std::vector<std::string> ElementsOnScreen(const std::vector<Element>& elements, const Picture& expected) {
    Picture shown = ScreenPicture();
    std::vector<std::string> seen;
    for (const Element& element : elements) {
        RECT at = RectOf(element.window);
        if (CompareWithScreen(Cut(expected, element.place), shown, at.left, at.top).Matches())
            seen.push_back(element.name);
    }
    return seen;
}

// The launcher's control dialog once every button of the package is made
// and painted (id 200 + the link's type), as the window tree tells.
std::function<bool(HWND)> LauncherReady(size_t buttons) {
    return [buttons](HWND window) {
        HWND picture = GetWindow(window, GW_OWNER);
        if (!picture || !GetDlgItem(window, 150) || !IsWindowVisible(picture)) return false;
        size_t painted = 0;
        for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            int id = GetDlgCtrlID(child);
            if (id >= 201 && id <= 203 && IsWindowVisible(child) && !GetUpdateRect(child, nullptr, FALSE)) ++painted;
        }
        return painted == buttons;
    };
}

std::wstring Install(const wchar_t* package, const wchar_t* folderName) {
    std::wstring folder = MakeScratchFolder(folderName);
    std::wstring exe = folder + L"\\Launcher.exe";
    EXPECT_TRUE(CopyFileW(PackagePath(package).c_str(), exe.c_str(), FALSE));
    return exe;
}

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.rfind(L'\\')); }

struct Deployment {
    const wchar_t* launcher;  // the package that opens the launcher
    const wchar_t* game;      // the same deployment opening its game window at once
    const char* name;
};
const Deployment kDeployments[] = {
    {L"good.exe", L"game.exe", "sample"},
    {L"plainer.exe", L"plainer-game.exe", "plainer"},
};

class ScreenMatchesPreview : public testing::TestWithParam<Deployment> {
protected:
    void SetUp() override {
        SetCursorPos(0, 0);  // no button under the pointer shows its hover picture
        config_ = ConfigOf(PackagePath(GetParam().launcher));
    }
    std::string Name(const char* state) const {
        HDC screen = GetDC(nullptr);
        int dpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        std::string name = std::string(GetParam().name) + "-" + state;
        return dpi == 96 ? name : name + "-" + std::to_string(dpi) + "dpi";
    }

    // The game window once its page host and its title buttons are made.
    static HWND WaitForSetUp(ChildProcess& game) {
        return game.WaitForWindow([](HWND w) {
            return GetDlgItem(w, 170) && GetDlgItem(w, kTitleButtonCommandBase + kCloseButtonType);
        });
    }
    // The preview's layout of the maximised game window at its size now.
    GameWindowLayout MaximisedLayout(HWND window, const Picture& logo) const {
        RECT r = RectOf(window);
        return LayOutGameWindow(*config_, {logo.width, logo.height}, r.right - r.left, r.bottom - r.top, true);
    }

    std::unique_ptr<CClientConfig> config_;
};

TEST_P(ScreenMatchesPreview, Launcher) {
    Picture background = Decoded(*config_, "config/main1.png");
    std::vector<Picture> pictures;
    LauncherLayout layout = LayOutLauncher(config_->Links(), {background.width, background.height}, [&](int link) {
        pictures.push_back(Decoded(*config_, "config/" + std::to_string(link) + "_n.png"));
        return PictureSize{pictures.back().width, pictures.back().height};
    });
    std::vector<const Picture*> buttons;
    for (const Picture& picture : pictures) buttons.push_back(&picture);
    Picture expected = ExpectedLauncherScreen(layout, background, buttons);

    std::wstring exe = Install(GetParam().launcher, L"screen launcher");
    ChildProcess launcher(exe, FolderOf(exe));
    HWND controls = launcher.WaitForWindow(LauncherReady(layout.buttons.size()));
    ASSERT_TRUE(controls) << "the launcher's " << layout.buttons.size() << " buttons were never made and painted";
    HWND picture = GetWindow(controls, GW_OWNER);
    EXPECT_TRUE(ScreenShows(picture, expected, Name("launcher")));
    // The player clicks into the login page (the control dialog becomes
    // active), then drags the picture (it becomes active): the controls
    // stay above it. So after a minimise and a restore.
    SetForegroundWindow(controls);
    for (int i = 0; i < 100 && GetForegroundWindow() != controls; ++i) Sleep(20);
    SetForegroundWindow(picture);
    for (int i = 0; i < 100 && GetForegroundWindow() != picture; ++i) Sleep(20);
    ASSERT_EQ(GetForegroundWindow(), picture) << "the picture was not activated";
    EXPECT_TRUE(ScreenShows(picture, expected, Name("launcher-picture-activated")));
    ShowWindow(picture, SW_MINIMIZE);
    for (int i = 0; i < 100 && !IsIconic(picture); ++i) Sleep(20);
    ShowWindow(picture, SW_RESTORE);
    for (int i = 0; i < 100 && (IsIconic(picture) || !IsWindowVisible(controls)); ++i) Sleep(20);
    EXPECT_TRUE(ScreenShows(picture, expected, Name("launcher-restored")));
    PostMessageW(picture, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(launcher.WaitForExit(), 0u);
}

// The game window maximised over the work area, then in its normal state
// (its first restore: minGameWidth x minGameHeight).
TEST_P(ScreenMatchesPreview, GameWindowMaximisedAndNormal) {
    Picture sheet = Decoded(*config_, "config/style.png");
    Picture logo = Decoded(*config_, "config/logo.png");
    auto expectation = [&](HWND window, bool maximised) {
        RECT r = RectOf(window);
        GameWindowLayout layout =
            LayOutGameWindow(*config_, {logo.width, logo.height}, r.right - r.left, r.bottom - r.top, maximised);
        return ExpectedGameWindowScreen(layout, sheet, logo);
    };
    std::wstring exe = Install(GetParam().game, L"screen game");
    ChildProcess game(exe, FolderOf(exe));
    HWND window = WaitForSetUp(game);
    ASSERT_TRUE(window) << "no game window";
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT r = RectOf(window);
    ASSERT_TRUE(EqualRect(&r, &work)) << "maximised over the work area";
    EXPECT_TRUE(ScreenShows(window, expectation(window, true), Name("game-maximised")));

    PostMessageW(window, WM_COMMAND, kTitleButtonCommandBase + kRestoreButtonType, 0);
    const LayoutRect normal = FirstRestoreRect({int(work.left), int(work.top), int(work.right), int(work.bottom)},
                                               config_->Settings().minGameWidth, config_->Settings().minGameHeight);
    const RECT first{normal.left, normal.top, normal.right, normal.bottom};
    for (int i = 0; i < 100 && !EqualRect(&(r = RectOf(window)), &first); ++i) Sleep(50);
    ASSERT_TRUE(EqualRect(&r, &first)) << "restored to its first normal place: (" << r.left << ", " << r.top << ", "
                                       << r.right << ", " << r.bottom << ") instead of (" << first.left << ", "
                                       << first.top << ", " << first.right << ", " << first.bottom << ")";
    EXPECT_TRUE(ScreenShows(window, expectation(window, false), Name("game-normal")));
    // The close asks first: the process ends with the test's driver.
}

// Full screen shows the page alone, which is not compared, but none of the
// title buttons and not the logo; back from it, the maximised window shows
// its server-list button too.
TEST_P(ScreenMatchesPreview, GameWindowBackFromFullScreen) {
    Picture sheet = Decoded(*config_, "config/style.png");
    Picture logo = Decoded(*config_, "config/logo.png");
    std::wstring exe = Install(GetParam().game, L"screen full screen");
    ChildProcess game(exe, FolderOf(exe));
    HWND window = WaitForSetUp(game);
    ASSERT_TRUE(window) << "no game window";
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const UINT fullScreen = kTitleButtonCommandBase + kFullScreenButtonType;
    auto waitFor = [&](const RECT& place) {
        for (int i = 0; i < 100; ++i) {
            RECT now = RectOf(window);
            if (EqualRect(&now, &place)) return true;
            Sleep(50);
        }
        return false;
    };
    GameWindowLayout layout = LayOutGameWindow(*config_, {logo.width, logo.height}, work.right - work.left,
                                               work.bottom - work.top, true);
    // Set up first (its last steps are posted): shown whole.
    ASSERT_TRUE(ScreenShows(window, ExpectedGameWindowScreen(layout, sheet, logo), Name("game-before-full-screen")));
    // The check below sees every element now.
    const Picture maximised = ExpectedGameWindowScreen(layout, sheet, logo);
    const std::vector<Element> elements = ElementsOf(window, layout);
    ASSERT_EQ(ElementsOnScreen(elements, maximised).size(), elements.size()) << "before full screen";
    PostMessageW(window, WM_COMMAND, fullScreen, 0);
    ASSERT_TRUE(waitFor(screen)) << "full screen covers the screen";
    // The page alone: no title button and no logo over the game (the
    // display may show them a moment longer).
    std::vector<std::string> overTheGame = ElementsOnScreen(elements, maximised);
    for (int i = 0; i < 100 && !overTheGame.empty(); ++i) {
        Sleep(50);
        overTheGame = ElementsOnScreen(elements, maximised);
    }
    for (const std::string& element : overTheGame) ADD_FAILURE() << "full screen shows " << element;
    PostMessageW(window, WM_COMMAND, fullScreen, 0);
    ASSERT_TRUE(waitFor(work)) << "back to the maximised window";
    HWND serverList = GetDlgItem(window, kTitleButtonCommandBase + kServerListButtonType);
    for (int i = 0; i < 100 && !(serverList && IsWindowVisible(serverList)); ++i) Sleep(50);
    ASSERT_TRUE(serverList && IsWindowVisible(serverList)) << "the server-list button shows";

    for (GameWindowLayout::Button& button : layout.buttons)
        if (button.type == kServerListButtonType) button.visibility = GameWindowLayout::kShown;
    EXPECT_TRUE(ScreenShows(window, ExpectedGameWindowScreen(layout, sheet, logo), Name("game-after-full-screen")));
}

// The server list panel, a child dialog of the game window holding the list (1035).
HWND ServerListPanelOf(HWND game) {
    HWND found = nullptr;
    EnumChildWindows(
        game,
        [](HWND window, LPARAM parameter) -> BOOL {
            wchar_t name[16] = {};
            GetClassNameW(window, name, 16);
            if (lstrcmpW(name, L"#32770") != 0 || !GetDlgItem(window, 1035)) return TRUE;
            *reinterpret_cast<HWND*>(parameter) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// After a switch of server the refresh button stays disabled until the new
// page has loaded (under Wine, for 30 s): the maximised window with it.
TEST_P(ScreenMatchesPreview, GameWindowWithItsRefreshButtonDisabled) {
    Picture sheet = Decoded(*config_, "config/style.png");
    Picture logo = Decoded(*config_, "config/logo.png");
    std::wstring exe = Install(GetParam().game, L"screen refresh");
    ChildProcess game(exe, FolderOf(exe));
    HWND window = WaitForSetUp(game);
    ASSERT_TRUE(window) << "no game window";
    GameWindowLayout layout = MaximisedLayout(window, logo);
    // Set up first (its last steps are posted): shown whole.
    ASSERT_TRUE(ScreenShows(window, ExpectedGameWindowScreen(layout, sheet, logo), Name("game-before-switch")));
    const UINT serverList = kTitleButtonCommandBase + kServerListButtonType;
    PostMessageW(window, WM_COMMAND, serverList, 0);
    HWND panel = nullptr;
    for (int i = 0; i < 100 && !(panel = ServerListPanelOf(window)); ++i) Sleep(50);
    ASSERT_TRUE(panel) << "the server list panel did not open";
    HWND list = GetDlgItem(panel, 1035);
    LRESULT current = SendMessageW(list, CB_GETCURSEL, 0, 0);
    SendMessageW(list, CB_SETCURSEL, WPARAM(current == 0 ? 1 : 0), 0);
    PostMessageW(panel, WM_COMMAND, MAKEWPARAM(1036, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, 1036)));
    HWND refresh = GetDlgItem(window, kTitleButtonCommandBase + kRefreshButtonType);
    ASSERT_TRUE(refresh);
    for (int i = 0; i < 100 && IsWindowEnabled(refresh); ++i) Sleep(50);
    ASSERT_FALSE(IsWindowEnabled(refresh)) << "the switch did not disable the refresh button";
    PostMessageW(window, WM_COMMAND, serverList, 0);
    for (int i = 0; i < 100 && IsWindowVisible(panel); ++i) Sleep(50);
    ASSERT_FALSE(IsWindowVisible(panel));

    for (GameWindowLayout::Button& button : layout.buttons) button.disabled = button.type == kRefreshButtonType;
    EXPECT_TRUE(ScreenShows(window, ExpectedGameWindowScreen(layout, sheet, logo), Name("game-refresh-disabled")));
}

// The server list panel open under its button: its fill, edges and switch
// button with its caption (the texts and the list the system draws are
// not compared), and the window around it.
TEST_P(ScreenMatchesPreview, GameWindowWithItsServerListOpen) {
    Picture sheet = Decoded(*config_, "config/style.png");
    Picture logo = Decoded(*config_, "config/logo.png");
    std::wstring exe = Install(GetParam().game, L"screen server list");
    ChildProcess game(exe, FolderOf(exe));
    HWND window = WaitForSetUp(game);
    ASSERT_TRUE(window) << "no game window";
    RECT r = RectOf(window);
    const LayoutRect workArea{0, 0, int(r.right - r.left), int(r.bottom - r.top)};
    GameWindowLayout layout = LayOutGameWindow(*config_, {logo.width, logo.height}, workArea.right, workArea.bottom, true);
    Picture expected = ExpectedGameWindowScreen(layout, sheet, logo);
    // Set up first (its last steps are posted): shown whole.
    ASSERT_TRUE(ScreenShows(window, expected, Name("game-before-server-list")));
    std::optional<ServerListPanelLayout> panelLayout = LayOutServerListPanel(*config_, workArea);
    ASSERT_TRUE(panelLayout) << "the template lays the panel out";
    PostMessageW(window, WM_COMMAND, kTitleButtonCommandBase + kServerListButtonType, 0);
    HWND panel = nullptr;
    for (int i = 0; i < 100 && !(panel && IsWindowVisible(panel)); ++i) {
        panel = ServerListPanelOf(window);
        Sleep(50);
    }
    ASSERT_TRUE(panel && IsWindowVisible(panel)) << "the server list panel did not open";
    AddServerListPanel(expected, *panelLayout, sheet);
    EXPECT_TRUE(ScreenShows(window, expected, Name("game-server-list")));
}

// The GM chat window, made hidden once the set-up has ended and shown by
// the GM button's command: its band, edges, title and close button over
// the game window (its page not compared).
TEST_P(ScreenMatchesPreview, GmChatWindowShown) {
    Picture sheet = Decoded(*config_, "config/style.png");
    Picture logo = Decoded(*config_, "config/logo.png");
    std::optional<GmChatLayout> chatLayout = LayOutGmChat(*config_);
    ASSERT_TRUE(chatLayout) << "the deployment lays the chat window out";
    std::wstring exe = Install(GetParam().game, L"screen gm chat");
    ChildProcess game(exe, FolderOf(exe));
    HWND window = WaitForSetUp(game);
    ASSERT_TRUE(window) << "no game window";
    GameWindowLayout layout = MaximisedLayout(window, logo);
    // Set up first (the chat window is made once it has ended): shown whole.
    ASSERT_TRUE(ScreenShows(window, ExpectedGameWindowScreen(layout, sheet, logo), Name("game-before-gm-chat")));
    PostMessageW(window, WM_COMMAND, kTitleButtonCommandBase + kGmChatButtonType, 0);
    HWND chat = game.WaitForWindow([](HWND w) {
        wchar_t name[32] = {};
        GetClassNameW(w, name, 32);
        return lstrcmpW(name, L"GmChatWindow") == 0;
    });
    ASSERT_TRUE(chat) << "the GM button's command did not show the chat window";
    char title[256] = {};
    GetWindowTextA(chat, title, sizeof title);
    EXPECT_TRUE(ScreenShows(chat, ExpectedGmChatScreen(*chatLayout, sheet, title), Name("gm-chat")));
}

// --- What the comparison catches ----------------------------------------------------

// The sample's game window in its normal state, as the preview draws it,
// stands for the screen; each break of it, made on the sample's own
// pictures, must differ from the unbroken expectation beyond the
// comparison's tolerance (a break within it would pass unseen on the screen).
TEST(ScreenComparison, CatchesEachBreakOfTheSamplesGameWindow) {
    std::unique_ptr<CClientConfig> config = ConfigOf(PackagePath(L"game.exe"));
    Picture sheet = Decoded(*config, "config/style.png");
    Picture logo = Decoded(*config, "config/logo.png");
    const GameWindowLayout layout = LayOutGameWindow(*config, {logo.width, logo.height}, config->Settings().minGameWidth,
                                                     config->Settings().minGameHeight, false);
    const Picture expected = ExpectedGameWindowScreen(layout, sheet, logo);
    ASSERT_TRUE(CompareWithScreen(expected, expected, 0, 0).Matches());
    auto refresh = [](GameWindowLayout& l) -> GameWindowLayout::Button& {
        for (GameWindowLayout::Button& button : l.buttons)
            if (button.type == kRefreshButtonType) return button;
        ADD_FAILURE() << "the sample has a refresh button";
        return l.buttons.front();
    };
    const GamePicItem& left = config->GamePics()[size_t(config->EdgeImages()[kLeft - 1] - 1)];
    const GamePicItem& right = config->GamePics()[size_t(config->EdgeImages()[kRight - 1] - 1)];
    struct Break {
        const char* what;
        std::function<void(GameWindowLayout&)> make;
    };
    const Break breaks[] = {
        {"the refresh button not drawn",
         [&](GameWindowLayout& l) { l.buttons.erase(l.buttons.begin() + (&refresh(l) - l.buttons.data())); }},
        {"the refresh caption 2 pixels to the right",
         [&](GameWindowLayout& l) {
             refresh(l).captionBox.left += 2;
             refresh(l).captionBox.right += 2;
         }},
        {"the side pieces 4 and 5 swapped",
         [&](GameWindowLayout& l) {
             for (SheetBlit& blit : l.frame)
                 if (blit.source.left == left.x && blit.source.top == left.y)
                     blit.source = {right.x, right.y, right.x + right.width, right.y + right.height};
                 else if (blit.source.left == right.x && blit.source.top == right.y)
                     blit.source = {left.x, left.y, left.x + left.width, left.y + left.height};
         }},
        {"the refresh button drawn disabled, not enabled", [&](GameWindowLayout& l) { refresh(l).disabled = true; }},
    };
    for (const Break& b : breaks) {
        GameWindowLayout broken = layout;
        b.make(broken);
        ScreenComparison comparison = CompareWithScreen(expected, ExpectedGameWindowScreen(broken, sheet, logo), 0, 0);
        EXPECT_FALSE(comparison.Matches()) << b.what << ": only " << comparison.differing << " of "
                                           << comparison.compared << " pixels differ";
    }
}

// --- At 125 % -------------------------------------------------------------------------

// The display's scale is read by each process as it starts: the launcher
// and the maximised game window are compared again in a process of this
// program started at 120 dpi (its programs start at that scale too). Its
// own preview draws at that scale as well, with the buttons' caption font.
constexpr DWORD kScaledDpi = 120;

TEST(ScreenAtScale, DISABLED_RunsAtTheScaleItWasStartedAt) {
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(dpi, int(kScaledDpi)) << "the process did not start at the scale asked for";
}

TEST(ScreenAtScale, TheLauncherAndTheMaximisedGameWindowMatchThePreviewAt120Dpi) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The process's own account: which cases ran.
    const std::wstring report = MakeScratchFolder(L"screen at scale") + L"\\cases.json";
    std::optional<DWORD> exit;
    {
        display_scale::Setting setting;
        ASSERT_TRUE(setting.Set(kScaledDpi));
        SetEnvironmentVariableW(display_scale::kChildVariable, L"1");
        ChildProcess scaled(self, FolderOf(self),
                            L"\"" + PackagesFolder() +
                                L"\" --gtest_also_run_disabled_tests --gtest_filter="
                                L"ScreenAtScale.DISABLED_RunsAtTheScaleItWasStartedAt:"
                                L"Deployments/ScreenMatchesPreview.Launcher/*:"
                                L"Deployments/ScreenMatchesPreview.GameWindowMaximisedAndNormal/* "
                                L"--gtest_output=json:\"" + report + L"\"");
        SetEnvironmentVariableW(display_scale::kChildVariable, nullptr);
        ASSERT_TRUE(scaled.Started()) << scaled.StartError();
        exit = scaled.WaitForExit(200000);
    }
    ASSERT_TRUE(exit.has_value()) << "the comparison at " << kScaledDpi << " dpi did not end";
    const std::string cases = ReadWholeFile(report);
    EXPECT_NE(cases.find("\"tests\": 5,"), std::string::npos)
        << "the scale's check and both deployments' two states ran: " << cases;
    EXPECT_EQ(*exit, 0u) << "at " << kScaledDpi << " dpi the screen differs from the preview (its output above; "
                         << "the pictures under screen-differences, named ...-" << kScaledDpi << "dpi)";
}

INSTANTIATE_TEST_SUITE_P(Deployments, ScreenMatchesPreview, testing::ValuesIn(kDeployments),
                         [](const testing::TestParamInfo<Deployment>& info) { return std::string(info.param.name); });

}  // namespace
