// The real packaged Launcher.exe driven from outside: the launcher window
// it opens, the page it asks for, and its close confirmation.
#include "loopback_server.h"

#include <gtest/gtest.h>

#include <gdiplus.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "config/client_config.h"
#include "launcher/launcher_rules.h"
#include "process_driver.h"
#include "sample_package.h"
#include "screen_capture_win.h"

namespace {

constexpr int kPairWidth = 640, kPairHeight = 420;  // the sample's main1.png

std::wstring InstallGood(const wchar_t* folderName) {
    std::wstring folder = MakeScratchFolder(folderName);
    std::wstring exe = folder + L"\\Launcher.exe";
    EXPECT_TRUE(CopyFileW(PackagePath(L"good.exe").c_str(), exe.c_str(), FALSE));
    return exe;
}

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.rfind(L'\\')); }

bool IsLauncherControls(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    return r.right - r.left == kPairWidth && r.bottom - r.top == kPairHeight && GetDlgItem(window, 150);
}

void Click(HWND button) {
    // The pointer goes there first: a mouse move the system makes up from
    // the real pointer while the button holds the mouse would otherwise
    // count as leaving it, and the release would be no click.
    POINT at{3, 3};
    ClientToScreen(button, &at);
    SetCursorPos(at.x, at.y);
    PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
}

std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

TEST(LauncherProcess, OpensThePairAndAsksBeforeClosing) {
    std::wstring exe = InstallGood(L"launcher close");
    ChildProcess launcher(exe, FolderOf(exe));
    HWND controls = launcher.WaitForWindow(IsLauncherControls);
    ASSERT_TRUE(controls) << "no launcher window";
    HWND pair = GetWindow(controls, GW_OWNER);
    ASSERT_TRUE(pair);
    RECT pairRect, controlsRect;
    GetWindowRect(pair, &pairRect);
    GetWindowRect(controls, &controlsRect);
    EXPECT_TRUE(EqualRect(&pairRect, &controlsRect));

    HWND close = GetDlgItem(controls, 203);
    ASSERT_TRUE(close);
    Click(close);
    auto box = launcher.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->caption, L"Launcher") << "the executable's name without its extension";
    EXPECT_EQ(box->text, L"确定要退出游戏吗?");  // the sample's closeMsg, GBK in the settings
    EXPECT_TRUE(GetDlgItem(box->window, IDOK) && GetDlgItem(box->window, IDCANCEL));
    EXPECT_EQ(GetWindowLongW(GetDlgItem(box->window, IDCANCEL), GWL_STYLE) & BS_DEFPUSHBUTTON, BS_DEFPUSHBUTTON)
        << "Cancel is the default";
    ChildProcess::PressCancel(*box);
    // The box closing shows the press was taken. A right Cancel leaves no
    // event to wait for; a launcher that wrongly ended on it would be gone
    // well within the half second that follows.
    for (DWORD waited = 0; waited < 10000 && IsWindow(box->window); waited += 20) Sleep(20);
    EXPECT_FALSE(IsWindow(box->window)) << "the box took Cancel";
    Sleep(500);
    EXPECT_TRUE(launcher.Running());
    EXPECT_TRUE(IsWindowVisible(controls));

    Click(close);
    box = launcher.WaitForMessageBox();
    ASSERT_TRUE(box);
    ChildProcess::PressOk(*box);
    EXPECT_EQ(launcher.WaitForExit(), 0u);
}

TEST(LauncherProcess, RequestsTheStartAddressOfTheCommandLineAndClosesOnTheSystemCommand) {
    LoopbackServer server(200, "<html><body>login</body></html>");
    std::wstring exe = InstallGood(L"launcher start address");
    ChildProcess launcher(exe, FolderOf(exe), Widen(server.Address("/platform/login?from=restart")));
    HWND controls = launcher.WaitForWindow(IsLauncherControls);
    ASSERT_TRUE(controls);
    for (int i = 0; i < 200 && server.Requests() == 0; ++i) Sleep(50);
    ASSERT_FALSE(server.RequestPaths().empty());
    EXPECT_EQ(server.RequestPaths()[0], "/platform/login?from=restart");

    PostMessageW(GetWindow(controls, GW_OWNER), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(launcher.WaitForExit(), 0u);
}

TEST(LauncherProcess, ANavigationToTheGamePageEndsTheLauncherAndOpensTheGameWindowThere) {
    LoopbackServer server(200, "<html><body>game</body></html>");
    std::wstring exe = InstallGood(L"launcher game");
    std::string game = "/game/play?skey=7&from=login";
    ChildProcess launcher(exe, FolderOf(exe), Widen(server.Address(game)));
    // The launcher cancels the navigation and ends; the game window that
    // follows asks for the game page (and no one else asks the server).
    HWND gameWindow = launcher.WaitForWindow([](HWND w) { return !IsLauncherControls(w) && GetDlgItem(w, 170); });
    ASSERT_TRUE(gameWindow) << "no game window";
    for (int i = 0; i < 200 && server.Requests() == 0; ++i) Sleep(50);
    // A second request (the launcher's own, had it not cancelled) would
    // follow the game window's within a moment; half a second more lets
    // one arrive.
    Sleep(500);
    EXPECT_EQ(server.RequestPaths(), std::vector<std::string>{game});
    EXPECT_FALSE(launcher.WaitForWindow(IsLauncherControls, 0)) << "the launcher has closed";
}

// The launcher goes straight to its login page, except where the blank
// page is itself the game page: with no game-page text, which every
// address holds, it goes to the blank page first and ends at once, and the
// game window opens at the blank page, not at the login page, which no one
// asks for.
TEST(LauncherProcess, WithNoGamePageTextItEndsAtTheBlankPageBeforeTheLoginPage) {
    LoopbackServer server(200, "<html><body>login</body></html>");
    std::wstring folder = MakeScratchFolder(L"launcher no game page text");
    std::wstring exe = folder + L"\\Launcher.exe";
    ASSERT_TRUE(CopyFileW(PackagePath(L"game-header-empty.exe").c_str(), exe.c_str(), FALSE));
    ChildProcess launcher(exe, folder, Widen(server.Address("/platform/login")));
    HWND gameWindow = launcher.WaitForWindow([](HWND w) { return !IsLauncherControls(w) && GetDlgItem(w, 170); });
    ASSERT_TRUE(gameWindow) << "no game window";
    // Had the launcher gone to the login page, the game window would have
    // opened there and asked for it within a moment.
    Sleep(500);
    EXPECT_EQ(server.Requests(), 0) << "the login page was asked for";
}

// The web area is made before the buttons, whatever its place among the
// links: the sample's first link is a button, and when its picture does
// not decode, no button is made (the rest follow no failed one), but the
// web area (the fifth link) is.
TEST(LauncherProcess, AButtonPictureThatDoesNotDecodeStillLeavesTheWebArea) {
    std::wstring folder = MakeScratchFolder(L"launcher broken button");
    std::wstring exe = folder + L"\\Launcher.exe";
    ASSERT_TRUE(CopyFileW(PackagePath(L"broken-text-as-button.exe").c_str(), exe.c_str(), FALSE));
    ChildProcess launcher(exe, folder);
    HWND controls = launcher.WaitForWindow(IsLauncherControls, 10000);
    ASSERT_TRUE(controls) << "no control dialog with its web area";
    for (int id : {201, 202, 203}) EXPECT_FALSE(GetDlgItem(controls, id)) << "button " << id;
    PostMessageW(GetWindow(controls, GW_OWNER), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(launcher.WaitForExit(), 0u);
}

// The launcher's picture window: layered, owned by nobody, shown.
bool IsLauncherPicture(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    return !GetWindow(window, GW_OWNER) && (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED) &&
           IsWindowVisible(window) && r.right - r.left == kPairWidth && r.bottom - r.top == kPairHeight;
}

// The picture is decoded beside the making of the first window and drawn
// straight into the layered window's pixels: the window must not show
// before its picture is in it. Xvfb shows layered windows over black, so
// the screen holds the picture's colours times their alpha.
TEST(LauncherProcess, ItsFirstWindowAlreadyShowsTheBackgroundPicture) {
    ASSERT_TRUE(LoadSamplePackage());
    Gdiplus::Bitmap* loaded = nullptr;
    ASSERT_TRUE(SamplePackageConfig().LoadSkinBitmap("config/main1.png", &loaded));
    std::unique_ptr<Gdiplus::Bitmap> picture(loaded);
    // Places of the sample's picture that no button or web area covers.
    const POINT places[] = {{100, 40}, {320, 60}, {120, 400}, {620, 400}, {20, 200}};
    COLORREF expected[std::size(places)];
    int colourful = 0;
    for (size_t i = 0; i < std::size(places); ++i) {
        Gdiplus::Color colour;
        picture->GetPixel(places[i].x, places[i].y, &colour);
        int alpha = colour.GetA();
        expected[i] = RGB(colour.GetR() * alpha / 255, colour.GetG() * alpha / 255, colour.GetB() * alpha / 255);
        if (GetRValue(expected[i]) + GetGValue(expected[i]) + GetBValue(expected[i]) > 60) ++colourful;
    }
    ASSERT_GE(colourful, 3) << "the places must tell the picture from a black window";

    std::wstring exe = InstallGood(L"launcher picture");
    ChildProcess launcher(exe, FolderOf(exe));
    HWND pair = launcher.WaitForWindow(IsLauncherPicture);
    ASSERT_TRUE(pair) << "no launcher window";
    RECT place;
    GetWindowRect(pair, &place);
    auto within = [](int a, int b) { return std::abs(a - b) <= 3; };
    auto screenShowsPicture = [&](std::wstring& seen) {
        HDC screen = GetDC(nullptr);
        bool all = true;
        seen.clear();
        for (size_t i = 0; i < std::size(places); ++i) {
            COLORREF pixel = GetPixel(screen, place.left + places[i].x, place.top + places[i].y);
            bool same = within(GetRValue(pixel), GetRValue(expected[i])) &&
                        within(GetGValue(pixel), GetGValue(expected[i])) && within(GetBValue(pixel), GetBValue(expected[i]));
            all = all && same;
            seen += std::to_wstring(pixel) + L"/" + std::to_wstring(expected[i]) + L" ";
        }
        ReleaseDC(nullptr, screen);
        return all;
    };
    // The display server may take a moment to put the shown window's
    // pixels on the screen: a few short tries.
    std::wstring seen;
    bool shown = screenShowsPicture(seen);
    for (int i = 0; i < 10 && !shown; ++i) {
        Sleep(20);
        shown = screenShowsPicture(seen);
    }
    EXPECT_TRUE(shown) << "screen/picture: " << std::string(seen.begin(), seen.end());
    PostMessageW(pair, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(launcher.WaitForExit(), 0u);
}

// One button of the sample as the player should see it: its normal
// picture at the place the launcher's layout gives it.
struct ExpectedButton {
    int number = 0;
    RECT place{};  // in the pair's client area
    std::unique_ptr<Gdiplus::Bitmap> picture;
};

std::vector<ExpectedButton> SampleButtons() {
    std::vector<ExpectedButton> buttons;
    const auto& links = SamplePackageConfig().Links();
    for (size_t i = 0; i < links.size(); ++i) {
        const LinkItem& link = links[i];
        if (link.type < LinkItem::kUrlButton || link.type > LinkItem::kCloseButton) continue;
        ExpectedButton button;
        button.number = int(i + 1);
        Gdiplus::Bitmap* loaded = nullptr;
        std::string name = "config/" + std::to_string(button.number) + "_n.png";
        EXPECT_TRUE(SamplePackageConfig().LoadSkinBitmap(name.c_str(), &loaded)) << name;
        if (!loaded) continue;
        button.picture.reset(loaded);
        ScreenRect r = LinkButtonRect(link, int(loaded->GetWidth()), int(loaded->GetHeight()));
        button.place = {r.left, r.top, r.right, r.bottom};
        buttons.push_back(std::move(button));
    }
    return buttons;
}

// The share of the button's pixels that the screen shows as its picture
// has them (within a little, for the display's rounding).
double ShownShare(const Picture& screen, const ExpectedButton& button) {
    int same = 0, all = 0;
    for (int y = button.place.top; y < button.place.bottom; ++y)
        for (int x = button.place.left; x < button.place.right; ++x) {
            Gdiplus::Color colour;
            button.picture->GetPixel(x - button.place.left, y - button.place.top, &colour);
            if (colour.GetA() != 255) continue;  // what lies under shows through
            ++all;
            if (!screen.Contains(x, y)) continue;  // outside the dialog: not shown there
            const Rgba& seen = screen.At(x, y);
            auto within = [](int a, int b) { return std::abs(a - b) <= 8; };
            if (within(seen.r, colour.GetR()) && within(seen.g, colour.GetG()) && within(seen.b, colour.GetB()))
                ++same;
        }
    return all ? double(same) / all : 0;
}

// The buttons must reach the screen, not only the window tree: the
// picture window above its own control dialog on the display hid every
// button while the windows reported them made and painted.
TEST(LauncherProcess, ItsButtonsAreOnTheScreen) {
    ASSERT_TRUE(LoadSamplePackage());
    std::vector<ExpectedButton> buttons = SampleButtons();
    ASSERT_EQ(buttons.size(), 6u) << "the sample's buttons";
    SetCursorPos(0, 0);  // no button shows its hover picture
    std::wstring exe = InstallGood(L"launcher on screen");
    ChildProcess launcher(exe, FolderOf(exe));
    auto allMade = [&](HWND window) {
        if (!IsLauncherControls(window)) return false;
        size_t painted = 0;
        for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            int id = GetDlgCtrlID(child);
            if (id >= 201 && id <= 203 && IsWindowVisible(child) && !GetUpdateRect(child, nullptr, FALSE)) ++painted;
        }
        return painted == buttons.size();
    };
    HWND controls = launcher.WaitForWindow(allMade);
    ASSERT_TRUE(controls) << "the launcher's buttons were never made and painted";
    RECT place;
    GetWindowRect(controls, &place);
    // The display server may take a moment to show what was painted.
    std::string seen;
    bool shown = false;
    for (int attempt = 0; attempt < 40 && !shown; ++attempt) {
        if (attempt) Sleep(50);
        Picture screen = ScreenPicture(place.left, place.top, place.right - place.left, place.bottom - place.top);
        shown = true;
        seen.clear();
        for (const ExpectedButton& button : buttons) {
            double share = ShownShare(screen, button);
            shown = shown && share >= 0.95;
            seen += "button " + std::to_string(button.number) + ": " + std::to_string(int(share * 100)) + "% ";
        }
    }
    EXPECT_TRUE(shown) << "the screen shows of each button's picture: " << seen;
    PostMessageW(GetWindow(controls, GW_OWNER), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(launcher.WaitForExit(), 0u);
}

}  // namespace
