// The launcher made in the test process from the sample deployment: its
// size, buttons and web area, the page held back until its document has
// loaded, the hand-over to the game page, and the keys it keeps.
#include "loopback_server.h"

#include "launcher/launcher_dialogs_win.h"

#include <gtest/gtest.h>

#include <exdispid.h>
#include <gdiplus.h>

#include <memory>
#include <string>
#include <vector>

#include "app/launcher_app_win.h"
#include "browser/web_browser_win.h"
#include "config/skin_image_win.h"
#include "platform/com_ptr.h"
#include "platform/com_types_win.h"
#include "platform/connection_point_win.h"
#include "platform/shell_open_win.h"
#include "sample_package.h"
#include "skin/skin_button_win.h"

namespace {

RECT ChildRect(HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

SIZE WindowSize(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    return {r.right - r.left, r.bottom - r.top};
}

// The control's own window inside the host: what put_Width and put_Height size.
HWND PageWindow(CWebBrowserEx& area) { return GetWindow(area.Hwnd(), GW_CHILD); }

// Fires an event at every sink connected to the control, as the control does.
void FireBrowserEvent(CWebBrowserEx& area, DISPID dispid, std::vector<VARIANT> argumentsLastFirst) {
    ComPtr<IConnectionPoint> point;
    ASSERT_TRUE(SUCCEEDED(FindConnectionPoint(area.GetControlUnknown(), DIID_DWebBrowserEvents2, point)));
    ComPtr<IEnumConnections> connections;
    ASSERT_TRUE(SUCCEEDED(point->EnumConnections(connections.Put())));
    CONNECTDATA connection;
    while (connections->Next(1, &connection, nullptr) == S_OK) {
        ComPtr<IDispatch> sink;
        connection.pUnk->QueryInterface(IID_IDispatch, sink.PutVoid());
        connection.pUnk->Release();
        DISPPARAMS params{argumentsLastFirst.data(), nullptr, UINT(argumentsLastFirst.size()), 0};
        if (sink) sink->Invoke(dispid, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    }
}

void FireDocumentComplete(CWebBrowserEx& area, const char* url) {
    Bstr address = Bstr::FromAnsi(url);
    VARIANT urlValue;
    VariantInit(&urlValue);
    urlValue.vt = VT_BSTR;
    urlValue.bstrVal = address.Get();
    VARIANT urlByRef;
    VariantInit(&urlByRef);
    urlByRef.vt = VT_VARIANT | VT_BYREF;
    urlByRef.pvarVal = &urlValue;
    ComPtr<IDispatch> frame;
    area.GetControlUnknown()->QueryInterface(IID_IDispatch, frame.PutVoid());
    VARIANT frameValue;
    VariantInit(&frameValue);
    frameValue.vt = VT_DISPATCH;
    frameValue.pdispVal = frame.Get();
    FireBrowserEvent(area, DISPID_DOCUMENTCOMPLETE, {urlByRef, frameValue});
}

class LauncherWindow : public testing::Test {
protected:
    static void SetUpTestSuite() {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token_, &input, nullptr);
    }
    static void TearDownTestSuite() { Gdiplus::GdiplusShutdown(token_); }
    static inline ULONG_PTR token_ = 0;

    void SetUp() override {
        ASSERT_TRUE(LoadSamplePackage());
        theApp.SetGameUrl("");
    }

    // Runs the launcher modally; `inspect` runs once it is up. A launcher
    // that is still open after `closeAfterMs` is closed as the system would.
    void Run(const std::string& startUrl, std::function<void(CLauncherStandardDlg&)> inspect,
             UINT closeAfterMs = 15000) {
        Gdiplus::Bitmap* background = nullptr;
        ASSERT_TRUE(theApp.Config().LoadSkinBitmap("config/main1.png", &background));
        backgroundSize_ = {LONG(background->GetWidth()), LONG(background->GetHeight())};
        launcher_ = std::make_unique<CLauncherTranslucentDlg>(background, startUrl.c_str(), nullptr);
        CLauncherTranslucentDlg* launcher = launcher_.get();
        UINT_PTR inspection = RunSoon([launcher, inspect] {
            if (!launcher->Hwnd()) return;
            auto* controls = static_cast<CLauncherStandardDlg*>(launcher->ControlDialog());
            if (inspect) inspect(*controls);
        });
        UINT_PTR deadline = RunSoon(
            [launcher] {
                if (launcher->Hwnd()) PostMessageW(launcher->Hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
            },
            closeAfterMs);
        launcher_->DoModal();
        CancelSoon(inspection);
        CancelSoon(deadline);
    }

    static void Close(CLauncherStandardDlg& controls) { PostMessageW(controls.Hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0); }

    SIZE backgroundSize_{};
    std::unique_ptr<CLauncherTranslucentDlg> launcher_;
};

TEST_F(LauncherWindow, TakesTheBackgroundsSizeAndPlacesTheButtonsOfTheLinks) {
    const auto& links = theApp.Config().Links();
    Run("", [&](CLauncherStandardDlg& controls) {
        EXPECT_EQ(WindowSize(launcher_->Hwnd()).cx, backgroundSize_.cx);
        EXPECT_EQ(WindowSize(launcher_->Hwnd()).cy, backgroundSize_.cy);
        RECT pair, companion;
        GetWindowRect(launcher_->Hwnd(), &pair);
        GetWindowRect(controls.Hwnd(), &companion);
        EXPECT_TRUE(EqualRect(&pair, &companion)) << "the control dialog lies exactly over the picture";

        size_t button = 0;
        for (size_t k = 0; k < links.size(); ++k) {
            const LinkItem& link = links[k];
            if (link.type < 1 || link.type > 3) continue;
            ASSERT_LT(button, controls.Buttons().size());
            CxSkinButton& made = *controls.Buttons()[button++];
            CSkinImage normal;
            ASSERT_TRUE(theApp.Config().LoadSkinImage(("config/" + std::to_string(k + 1) + "_n.png").c_str(), normal));
            RECT expected{link.x, link.y, link.x + normal.Width(), link.y + normal.Height()};
            RECT actual = ChildRect(made.Hwnd());
            EXPECT_TRUE(EqualRect(&expected, &actual)) << "link " << k + 1;
            EXPECT_EQ(GetDlgCtrlID(made.Hwnd()), 200 + link.type) << "link " << k + 1;
            EXPECT_EQ(made.GetTag(), link.type);
        }
        EXPECT_EQ(button, controls.Buttons().size());
        Close(controls);
    });
}

TEST_F(LauncherWindow, ButtonsCarryTheirLinksAndBlankWithoutOne) {
    Run("", [&](CLauncherStandardDlg& controls) {
        // The sample: link1 close ("_blank"), link2 minimise (no url), link3 the site.
        ASSERT_GE(controls.Buttons().size(), 3u);
        EXPECT_EQ(controls.Buttons()[0]->GetLinkUrl(), "_blank");
        EXPECT_EQ(controls.Buttons()[1]->GetLinkUrl(), "_blank");
        EXPECT_EQ(controls.Buttons()[2]->GetLinkUrl(), "http://127.0.0.1:18080/");
        Close(controls);
    });
}

std::vector<std::string> opened;
void RecordOpen(const char* link) { opened.push_back(link); }

TEST_F(LauncherWindow, AClickOpensTheButtonsLinkAndMinimiseMinimisesBoth) {
    opened.clear();
    ShellOpener previous = SetShellOpener(&RecordOpen);
    bool minimised = false;
    Run("", [&](CLauncherStandardDlg& controls) {
        HWND site = controls.Buttons()[2]->Hwnd();
        SendMessageW(site, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        SendMessageW(site, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        HWND minimise = GetDlgItem(controls.Hwnd(), 202);
        SendMessageW(minimise, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        SendMessageW(minimise, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        PumpMessages(300);
        minimised = IsIconic(controls.Hwnd()) && IsIconic(launcher_->Hwnd());
        Close(controls);
    });
    SetShellOpener(previous);
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened[0], "http://127.0.0.1:18080/");
    EXPECT_TRUE(minimised);
}

TEST_F(LauncherWindow, TheWebAreaStaysCollapsedUntilTheLoginPageHasLoaded) {
    Run("", [&](CLauncherStandardDlg& controls) {
        ASSERT_EQ(controls.WebAreas().size(), 1u);
        CWebBrowserEx& area = *controls.WebAreas()[0];
        EXPECT_EQ(GetDlgCtrlID(area.Hwnd()), 150);
        RECT expected{170, 96, 600, 386};  // [link5] of the sample
        RECT actual = ChildRect(area.Hwnd());
        EXPECT_TRUE(EqualRect(&expected, &actual));
        HWND page = PageWindow(area);
        ASSERT_TRUE(page);
        EXPECT_EQ(WindowSize(page).cx, 0);
        EXPECT_EQ(WindowSize(page).cy, 0);

        FireDocumentComplete(area, "about:blank");
        EXPECT_EQ(WindowSize(page).cx, 0) << "the blank page is not the login page";
        FireDocumentComplete(area, "http://127.0.0.1:18080/login");
        EXPECT_EQ(WindowSize(page).cx, 430);
        EXPECT_EQ(WindowSize(page).cy, 290);
        Close(controls);
    });
}

TEST_F(LauncherWindow, ANavigationToTheGamePageIsCancelledAndEndsTheLauncher) {
    LoopbackServer server(200, "<html>game</html>");
    std::string game = server.Address("/game/play?skey=7&from=login");
    Run(game, nullptr);  // ends by itself
    EXPECT_EQ(theApp.GameUrl(), game);
    EXPECT_EQ(server.Requests(), 0) << "the game page is for the game window";
}

TEST_F(LauncherWindow, OpensTheStartAddressInsteadOfTheConfiguredPage) {
    LoopbackServer server(200, "<html>login</html>");
    Run(server.Address("/platform/login?from=restart"), [&](CLauncherStandardDlg& controls) {
        for (int i = 0; i < 100 && server.Requests() == 0; ++i) PumpMessages(50);
        Close(controls);
    });
    ASSERT_FALSE(server.RequestPaths().empty());
    EXPECT_EQ(server.RequestPaths()[0], "/platform/login?from=restart");
    EXPECT_TRUE(theApp.GameUrl().empty());
}

TEST_F(LauncherWindow, EnterAndEscapeDoNotCloseIt) {
    bool stillOpen = false;
    Run("", [&](CLauncherStandardDlg& controls) {
        // Posted, so that they pass the modal loop's pre-translation. (Not
        // to the page's own window: Wine's page-less control blocks on them.)
        for (HWND target : {controls.Hwnd(), controls.WebAreas()[0]->Hwnd(), launcher_->Hwnd()})
            for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
                PostMessageW(target, WM_KEYDOWN, key, 1);
                PostMessageW(target, WM_KEYUP, key, 0xC0000001);
            }
        CLauncherStandardDlg* dialog = &controls;
        RunSoon([&, dialog] {
            stillOpen = IsWindowVisible(dialog->Hwnd()) && IsWindowVisible(launcher_->Hwnd());
            Close(*dialog);
        }, 300);
    });
    EXPECT_TRUE(stillOpen);
}

}  // namespace
