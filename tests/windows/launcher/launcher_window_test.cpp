// The launcher made in the test process from the sample deployment: its
// size, buttons and web area, the page held back until its document has
// loaded, the hand-over to the game page, and the keys it keeps.
#include "loopback_server.h"

#include "com_doubles.h"

#include "launcher/launcher_dialogs_win.h"

#include <gtest/gtest.h>

#include <exdispid.h>
#include <gdiplus.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "browser/login_host.h"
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
    FireBrowserEvent(area.GetControlUnknown(), DISPID_DOCUMENTCOMPLETE, {urlByRef, frameValue});
}

class LauncherWindow : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(LoadSamplePackage()); }

    // What the program gives its launcher; the game address comes back
    // through the callback, counted.
    LauncherContext Context() {
        LauncherContext context;
        context.config = &SamplePackageConfig();
        context.updateGate = std::make_shared<HandOverGate>();
        context.onGamePage = [this](const std::string& url) {
            ++handOvers_;
            gameUrl_ = url;
        };
        return context;
    }

    // Runs the launcher modally; `inspect` runs once its web area exists. A
    // launcher that is still open after `closeAfterMs` is closed as the
    // system would. The deadline ends a launcher that never made its web
    // area too: such a launcher fails here, as nothing could be checked.
    void Run(const std::string& startUrl, std::function<void(CLauncherStandardDlg&)> inspect,
             UINT closeAfterMs = 15000) {
        bool inspected = false;
        Gdiplus::Bitmap* background = nullptr;
        ASSERT_TRUE(SamplePackageConfig().LoadSkinBitmap("config/main1.png", &background));
        backgroundSize_ = {LONG(background->GetWidth()), LONG(background->GetHeight())};
        handOvers_ = 0;
        gameUrl_.clear();
        launcher_ = std::make_unique<CLauncherTranslucentDlg>(Context(), background, startUrl.c_str(), nullptr);
        CLauncherTranslucentDlg* launcher = launcher_.get();
        // The elements are made once the pair has painted: wait for them.
        std::function<void()> inspectWhenMade = [this, launcher, inspect, &inspectWhenMade, &inspected] {
            if (!launcher->Hwnd()) return;
            auto* controls = static_cast<CLauncherStandardDlg*>(launcher->ControlDialog());
            if (!controls || controls->WebAreas().empty()) {  // the controls follow the picture's show
                inspection_ = RunSoon(inspectWhenMade, 20);
                return;
            }
            inspected = true;
            if (inspect) inspect(*controls);
        };
        inspection_ = RunSoon(inspectWhenMade);
        UINT_PTR deadline = RunSoon(
            [launcher] {
                if (launcher->Hwnd()) PostMessageW(launcher->Hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
            },
            closeAfterMs);
        launcher_->DoModal();
        CancelSoon(inspection_);
        CancelSoon(deadline);
        if (inspect) {
            EXPECT_TRUE(inspected) << "the launcher closed without ever having made its web area";
        }
    }

    static void Close(CLauncherStandardDlg& controls) { PostMessageW(controls.Hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0); }

    SIZE backgroundSize_{};
    int handOvers_ = 0;
    std::string gameUrl_;
    UINT_PTR inspection_ = 0;
    std::unique_ptr<CLauncherTranslucentDlg> launcher_;
};

TEST_F(LauncherWindow, TakesTheBackgroundsSizeAndPlacesTheButtonsOfTheLinks) {
    const auto& links = SamplePackageConfig().Links();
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
            ASSERT_TRUE(SamplePackageConfig().LoadSkinImage(("config/" + std::to_string(k + 1) + "_n.png").c_str(), normal));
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

// The minimise and close buttons carry no link, whatever their url: the
// sample's "_blank", given to the shell, would be looked for as a program
// in the working folder.
TEST_F(LauncherWindow, OnlyTheLinkButtonCarriesItsLink) {
    Run("", [&](CLauncherStandardDlg& controls) {
        // The sample: link1 close ("_blank"), link2 minimise (no url), link3 the site.
        ASSERT_GE(controls.Buttons().size(), 3u);
        EXPECT_EQ(controls.Buttons()[0]->GetLinkUrl(), "");
        EXPECT_EQ(controls.Buttons()[1]->GetLinkUrl(), "");
        EXPECT_EQ(controls.Buttons()[2]->GetLinkUrl(), "http://127.0.0.1:1/");  // the test packages point away from the demo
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
    ASSERT_EQ(opened.size(), 1u) << "the minimise button opens nothing";
    EXPECT_EQ(opened[0], "http://127.0.0.1:1/");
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
    EXPECT_EQ(handOvers_, 1);
    EXPECT_EQ(gameUrl_, game);
    EXPECT_EQ(server.Requests(), 0) << "the game page is for the game window";
}

// BeforeNavigate2 as the control fires it: the URL, and the cancel flag.
VARIANT_BOOL FireBeforeNavigate(CWebBrowserEx& area, const std::string& url) {
    Bstr address = Bstr::FromAnsi(url.c_str());
    VARIANT urlValue;
    VariantInit(&urlValue);
    urlValue.vt = VT_BSTR;
    urlValue.bstrVal = address.Get();
    VARIANT_BOOL cancel = VARIANT_FALSE;
    std::vector<VARIANT> arguments(7);  // last first: cancel, headers, post data, frame name, flags, URL, frame
    for (VARIANT& argument : arguments) VariantInit(&argument);
    arguments[0].vt = VT_BOOL | VT_BYREF;
    arguments[0].pboolVal = &cancel;
    arguments[5].vt = VT_VARIANT | VT_BYREF;
    arguments[5].pvarVal = &urlValue;
    ComPtr<IDispatch> frame;
    area.GetControlUnknown()->QueryInterface(IID_IDispatch, frame.PutVoid());
    arguments[6].vt = VT_DISPATCH;
    arguments[6].pdispVal = frame.Get();
    FireBrowserEvent(area.GetControlUnknown(), DISPID_BEFORENAVIGATE2, arguments);
    return cancel;
}

TEST_F(LauncherWindow, AFrameHeadingForTheGamePageIsCancelledAndTheFirstAddressKept) {
    VARIANT_BOOL login = VARIANT_TRUE, game = VARIANT_FALSE, later = VARIANT_FALSE;
    std::string kept;
    Run("", [&](CLauncherStandardDlg& controls) {
        CWebBrowserEx& area = *controls.WebAreas()[0];
        login = FireBeforeNavigate(area, "http://127.0.0.1:18080/login?next=1");
        game = FireBeforeNavigate(area, "http://127.0.0.1:18080/game/play?skey=1&a");
        kept = gameUrl_;
        later = FireBeforeNavigate(area, "http://127.0.0.1:18080/game/play?skey=2&b");
    });
    EXPECT_EQ(login, VARIANT_FALSE) << "other pages load as usual";
    EXPECT_EQ(game, VARIANT_TRUE);
    EXPECT_EQ(kept, "http://127.0.0.1:18080/game/play?skey=1&a");
    EXPECT_EQ(later, VARIANT_TRUE) << "a closing launcher goes nowhere";
    EXPECT_EQ(handOvers_, 1) << "the address is handed over once";
    EXPECT_EQ(gameUrl_, kept);
    EXPECT_FALSE(launcher_->Hwnd()) << "the launcher has closed";
}

TEST_F(LauncherWindow, OpensTheStartAddressInsteadOfTheConfiguredPage) {
    LoopbackServer server(200, "<html>login</html>");
    Run(server.Address("/platform/login?from=restart"), [&](CLauncherStandardDlg& controls) {
        for (int i = 0; i < 100 && server.Requests() == 0; ++i) PumpMessages(50);
        Close(controls);
    });
    ASSERT_FALSE(server.RequestPaths().empty());
    EXPECT_EQ(server.RequestPaths()[0], "/platform/login?from=restart");
    EXPECT_EQ(handOvers_, 0);
    EXPECT_TRUE(gameUrl_.empty());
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

// Until its page has loaded the web area is the key colour, so the
// background picture shows through it (Xvfb shows layered windows over
// black: the screen holds the picture's colours times their alpha).
TEST_F(LauncherWindow, TheBackgroundShowsThroughTheWebAreaBeforeItsPage) {
    Gdiplus::Bitmap* picture = nullptr;
    ASSERT_TRUE(SamplePackageConfig().LoadSkinBitmap("config/main1.png", &picture));
    std::unique_ptr<Gdiplus::Bitmap> background(picture);
    const int x = 170 + 215, y = 96 + 145;  // the middle of the sample's web area
    Gdiplus::Color colour;
    background->GetPixel(x, y, &colour);
    COLORREF seen = 0;
    bool pageCollapsed = false;
    Run("", [&](CLauncherStandardDlg& controls) {
        CLauncherStandardDlg* dialog = &controls;
        RunSoon([&, dialog] {
            RECT pair;
            GetWindowRect(launcher_->Hwnd(), &pair);
            HDC screen = GetDC(nullptr);
            seen = GetPixel(screen, pair.left + x, pair.top + y);
            ReleaseDC(nullptr, screen);
            RECT page;
            GetWindowRect(PageWindow(*dialog->WebAreas()[0]), &page);
            pageCollapsed = IsRectEmpty(&page);
            Close(*dialog);
        }, 1500);  // after the blank page and the start page have been asked for
    });
    auto within = [](int a, int b) { return std::abs(a - b) <= 3; };
    int alpha = colour.GetA();
    EXPECT_TRUE(within(GetRValue(seen), colour.GetR() * alpha / 255) && within(GetGValue(seen), colour.GetG() * alpha / 255) &&
                within(GetBValue(seen), colour.GetB() * alpha / 255))
        << std::hex << "screen " << seen << ", picture " << colour.GetValue();
    EXPECT_TRUE(pageCollapsed) << "the control keeps the size it was given while it makes its documents";
}

// --- Which catches the game window may trust -----------------------------------

// The location of the web area's own browser, once it is `expected`.
bool WaitForLocation(CWebBrowserEx& area, const std::wstring& expected) {
    ComPtr<IWebBrowser2> browser;
    area.GetControlUnknown()->QueryInterface(IID_IWebBrowser2, browser.PutVoid());
    for (int i = 0; i < 200; ++i) {
        Bstr location;
        if (browser && SUCCEEDED(browser->get_LocationURL(location.Put())) && location.Get() &&
            expected == location.Get())
            return true;
        PumpMessages(50);
    }
    return false;
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// A frame's browser object whose own document is at `location`, held by
// the browser object `parent` (another frame's, or the web area's own; null
// for none): what BeforeNavigate2 names when a frame of the page navigates.
class LocatedFrame {
public:
    explicit LocatedFrame(std::wstring location, IDispatch* parent = nullptr)
        : location_(std::move(location)),
          parent_(parent),
          object_({IID_IUnknown, IID_IDispatch, IID_IWebBrowser, IID_IWebBrowserApp, IID_IWebBrowser2}) {
        object_.context = this;
        object_.Override(kGetParent, reinterpret_cast<void*>(&GetParent));
        object_.Override(kGetLocationUrl, reinterpret_cast<void*>(&GetLocationUrl));
    }
    IDispatch* Dispatch() { return reinterpret_cast<IDispatch*>(object_.Get()); }

private:
    // IWebBrowser's 10th and 24th members, after IDispatch's.
    static constexpr size_t kGetParent = 16;
    static constexpr size_t kGetLocationUrl = 30;
    static HRESULT STDMETHODCALLTYPE GetParent(StubObject* self, IDispatch** parent) {
        *parent = static_cast<LocatedFrame*>(self->context)->parent_;
        if (!*parent) return E_FAIL;
        (*parent)->AddRef();
        return S_OK;
    }
    static HRESULT STDMETHODCALLTYPE GetLocationUrl(StubObject* self, BSTR* location) {
        *location = SysAllocString(static_cast<LocatedFrame*>(self->context)->location_.c_str());
        return S_OK;
    }

    std::wstring location_;
    IDispatch* parent_;
    StubObject object_;
};

// A frame's container that is no browser object itself (a document's
// window, say) but gives the browser showing it through its services.
class ServicesOfBrowser {
public:
    explicit ServicesOfBrowser(IDispatch* browser) : object_({IID_IUnknown, IID_IServiceProvider}) {
        object_.context = browser;
        object_.Override(kQueryService, reinterpret_cast<void*>(&QueryService));
    }
    IDispatch* AsParent() { return reinterpret_cast<IDispatch*>(object_.Get()); }

private:
    static constexpr size_t kQueryService = 3;  // IServiceProvider's only member
    static HRESULT STDMETHODCALLTYPE QueryService(StubObject* self, REFGUID service, REFIID iid, void** object) {
        *object = nullptr;
        if (service != IID_IWebBrowserApp) return E_NOINTERFACE;
        return static_cast<IDispatch*>(self->context)->QueryInterface(iid, object);
    }

    StubObject object_;
};

// The web area's own browser object, as BeforeNavigate2 names it.
ComPtr<IDispatch> TopBrowser(CWebBrowserEx& area) {
    ComPtr<IDispatch> top;
    area.GetControlUnknown()->QueryInterface(IID_IDispatch, top.PutVoid());
    return top;
}

// BeforeNavigate2 of `frame` (the web area's own browser, or a frame's).
VARIANT_BOOL FireBeforeNavigateOfWide(CWebBrowserEx& area, IDispatch* frame, const std::wstring& url) {
    Bstr address(url.c_str());
    VARIANT urlValue;
    VariantInit(&urlValue);
    urlValue.vt = VT_BSTR;
    urlValue.bstrVal = address.Get();
    VARIANT_BOOL cancel = VARIANT_FALSE;
    std::vector<VARIANT> arguments(7);  // last first: cancel, headers, post data, frame name, flags, URL, frame
    for (VARIANT& argument : arguments) VariantInit(&argument);
    arguments[0].vt = VT_BOOL | VT_BYREF;
    arguments[0].pboolVal = &cancel;
    arguments[5].vt = VT_VARIANT | VT_BYREF;
    arguments[5].pvarVal = &urlValue;
    arguments[6].vt = VT_DISPATCH;
    arguments[6].pdispVal = frame;
    FireBrowserEvent(area.GetControlUnknown(), DISPID_BEFORENAVIGATE2, arguments);
    return cancel;
}

VARIANT_BOOL FireBeforeNavigateOf(CWebBrowserEx& area, IDispatch* frame, const std::string& url) {
    return FireBeforeNavigateOfWide(area, frame, std::wstring(url.begin(), url.end()));
}

// A game address caught from a frame of the login page whose own document
// is trusted opens the game window; one caught from any other frame (an
// advert) is cancelled, and the launcher stays on its page.
TEST_F(LauncherWindow, OnlyATrustedFrameVouchesForTheGameAddress) {
    std::string loginPage;
    for (const LinkItem& link : SamplePackageConfig().Links())
        if (link.type == LinkItem::kWebArea) loginPage = link.url;
    ASSERT_EQ(loginPage.rfind("http", 0), 0u) << "the sample's web area opens a web page: " << loginPage;
    LoopbackServer login(200, "<html>login</html>");
    const std::string game = std::string("http://elsewhere.example/play?x=") + SamplePackageConfig().GameHeader();
    struct Case {
        const char* name;
        std::wstring frameLocation;
        bool opens;
    } cases[] = {
        {"a frame of the login host", L"http://passport." CLIENT_LOGIN_HOST_W L"/sso", true},
        {"a frame of the deployer's login page", std::wstring(loginPage.begin(), loginPage.end()), true},
        {"an advert's frame", L"http://ads.example.net/banner?id=7", false},
        {"a share named after the login host", L"file://" CLIENT_LOGIN_HOST_W L"/share/frame.html", false},
        {"a blank frame", L"about:blank", false},
        {"a frame whose host a code page would cut short", L"http://www." CLIENT_LOGIN_HOST_W L"\u2603.evil.example/ad",
         false},
    };
    for (const Case& c : cases) {
        VARIANT_BOOL cancelled = VARIANT_FALSE;
        bool stayed = false, shown = false;
        Run(login.Address("/login"), [&](CLauncherStandardDlg& controls) {
            CWebBrowserEx& area = *controls.WebAreas()[0];
            shown = WaitForLocation(area, Wide(login.Address("/login")));
            ComPtr<IDispatch> top = TopBrowser(area);
            LocatedFrame frame(c.frameLocation, top.Get());
            cancelled = FireBeforeNavigateOf(area, frame.Dispatch(), game);
            // One that handed over closes by itself; one that did not must still be open.
            if (handOvers_ == 0) {
                stayed = launcher_->Hwnd() && IsWindowVisible(launcher_->Hwnd()) && IsWindowVisible(controls.Hwnd());
                Close(controls);
            }
        });
        EXPECT_TRUE(shown) << c.name << ": the login page was never shown";
        EXPECT_EQ(cancelled, VARIANT_TRUE) << c.name << ": the game page is never opened in the launcher";
        EXPECT_EQ(handOvers_, c.opens ? 1 : 0) << c.name;
        EXPECT_EQ(gameUrl_, c.opens ? game : "") << c.name;
        EXPECT_EQ(stayed, !c.opens) << c.name << ": an untrusted catch leaves the launcher on its page";
    }
}

// A page can set the address of any frame it holds: a trusted document (the
// login page, a framable error page of the login host) inside another
// site's page, or inside an advert's frame of the login page, vouches for
// nothing. The frame that navigates and every document around it up to
// the web area's top must be trusted, and the chain must lead there.
TEST_F(LauncherWindow, AFrameVouchesOnlyWithTrustedDocumentsUpToTheTop) {
    LoopbackServer login(200, "<html>login</html>");
    const std::string advert = "http://ads.example.invalid/landing";
    const std::wstring trusted = L"http://passport." CLIENT_LOGIN_HOST_W L"/404";
    const std::wstring untrusted = L"http://ads.example.net/banner?id=7";
    const std::string game = std::string("http://evil.example/play?x=") + SamplePackageConfig().GameHeader();
    enum Container { kTopBrowser, kTopsServices, kNone };
    struct Case {
        const char* name;
        std::string top;                     // what the web area's own browser shows
        std::vector<std::wstring> frames;    // the outermost frame first; the last navigates
        Container outermost;                 // what the outermost frame names as its container
        bool opens;
    } cases[] = {
        {"another site holding a trusted frame", advert, {trusted}, kTopBrowser, false},
        {"the login page, an advert's frame, a trusted frame in it", login.Address("/login"), {untrusted, trusted},
         kTopBrowser, false},
        {"the login page holding a trusted frame", login.Address("/login"), {trusted}, kTopBrowser, true},
        {"the login page, trusted frames two deep", login.Address("/login"),
         {L"http://www." CLIENT_LOGIN_HOST_W L"/", trusted}, kTopBrowser, true},
        {"a trusted frame in the login page's window", login.Address("/login"), {trusted}, kTopsServices, true},
        {"a trusted frame in another site's window", advert, {trusted}, kTopsServices, false},
        {"a trusted frame that names no container", login.Address("/login"), {trusted}, kNone, false},
    };
    for (const Case& c : cases) {
        VARIANT_BOOL cancelled = VARIANT_FALSE;
        bool stayed = false, shown = false;
        Run(c.top, [&](CLauncherStandardDlg& controls) {
            CWebBrowserEx& area = *controls.WebAreas()[0];
            shown = WaitForLocation(area, Wide(c.top));
            ComPtr<IDispatch> top = TopBrowser(area);
            ServicesOfBrowser topsServices(top.Get());
            IDispatch* container = c.outermost == kTopBrowser    ? top.Get()
                                   : c.outermost == kTopsServices ? topsServices.AsParent()
                                                                  : nullptr;
            std::vector<std::unique_ptr<LocatedFrame>> frames;
            for (const std::wstring& location : c.frames)
                frames.push_back(
                    std::make_unique<LocatedFrame>(location, frames.empty() ? container : frames.back()->Dispatch()));
            cancelled = FireBeforeNavigateOf(area, frames.back()->Dispatch(), game);
            if (handOvers_ == 0) {
                stayed = launcher_->Hwnd() && IsWindowVisible(launcher_->Hwnd()) && IsWindowVisible(controls.Hwnd());
                Close(controls);
            }
        });
        EXPECT_TRUE(shown) << c.name << ": the web area never showed " << c.top;
        EXPECT_EQ(cancelled, VARIANT_TRUE) << c.name;
        EXPECT_EQ(handOvers_, c.opens ? 1 : 0) << c.name;
        EXPECT_EQ(gameUrl_, c.opens ? game : "") << c.name;
        EXPECT_EQ(stayed, !c.opens) << c.name;
    }
}

// The web area's own browser heading for the game address: the document it
// shows at that moment vouches, never an address merely asked for before.
// A site the player went on to may ask for a page of the login host (one
// that answers 204, a download, one superseded at once) and then for the
// game address: the login host's page was never shown, so nothing vouches.
TEST_F(LauncherWindow, TheDocumentShownVouchesNeverAnAddressAskedFor) {
    LoopbackServer login(200, "<html>login</html>");
    const std::string gameHeader = SamplePackageConfig().GameHeader();
    const std::string game = "http://evil.example/play?x=" + gameHeader;
    const std::string trustedAsked = "http://www." CLIENT_LOGIN_HOST "/login?from=ad";
    // Not trusted: no host of the deployment, though it answers.
    const std::string advert = "http://ads.example.invalid/landing";
    struct Case {
        const char* name;
        std::string start;            // the launcher's own start address
        std::string shown;            // what its browser shows once that has run
        std::vector<std::string> asked;  // then asked for (announced, never shown)
        bool opens;
    } cases[] = {
        {"the login page shown, leading to the game page", login.Address("/login"), login.Address("/login"), {}, true},
        {"a site the player went on to, then the login host asked for", advert, advert, {trustedAsked}, false},
        {"a site, the login host asked for twice and a second site", advert, advert,
         {trustedAsked, "http://elsewhere.example/", trustedAsked}, false},
    };
    for (const Case& c : cases) {
        VARIANT_BOOL cancelled = VARIANT_FALSE;
        bool stayed = false, shown = false;
        Run(c.start, [&](CLauncherStandardDlg& controls) {
            CWebBrowserEx& area = *controls.WebAreas()[0];
            shown = WaitForLocation(area, Wide(c.shown));
            ComPtr<IDispatch> own;
            area.GetControlUnknown()->QueryInterface(IID_IDispatch, own.PutVoid());
            for (const std::string& asked : c.asked) FireBeforeNavigateOf(area, own.Get(), asked);
            cancelled = FireBeforeNavigateOf(area, own.Get(), game);
            // One that handed over closes by itself; one that did not must still be open.
            if (handOvers_ == 0) {
                stayed = launcher_->Hwnd() && IsWindowVisible(launcher_->Hwnd()) && IsWindowVisible(controls.Hwnd());
                Close(controls);
            }
        });
        EXPECT_TRUE(shown) << c.name << ": the web area never showed " << c.shown;
        EXPECT_EQ(cancelled, VARIANT_TRUE) << c.name;
        EXPECT_EQ(handOvers_, c.opens ? 1 : 0) << c.name;
        EXPECT_EQ(stayed, !c.opens) << c.name;
    }
}

// The address decides as the browser gives it, in UTF-16: a host that the
// code page would cut short at a "?" is not the login host, and a caught
// game address the code page cannot carry unchanged is not opened as
// another address.
TEST_F(LauncherWindow, DecidesOnTheUtf16AddressAndOpensOnlyWhatItCanKeepExactly) {
    LoopbackServer login(200, "<html>login</html>");
    const std::string gameHeader = SamplePackageConfig().GameHeader();
    const std::wstring header = Wide(gameHeader);
    struct Case {
        const char* name;
        std::wstring frameLocation;
        std::wstring game;
        bool opens;
    } cases[] = {
        {"a host with a snowman after the login host's name",
         L"http://www." CLIENT_LOGIN_HOST_W L"\u2603.evil.example/ad", L"http://evil.example/play?x=" + header, false},
        {"a user part that is not ASCII", L"http://x." CLIENT_LOGIN_HOST_W L"\u00f1@evil.example/",
         L"http://evil.example/play?x=" + header, false},
        {"a trusted frame, a game address the code page lacks a character of",
         L"http://passport." CLIENT_LOGIN_HOST_W L"/sso", L"http://www." CLIENT_LOGIN_HOST_W L"/play?n=\u2603&x=" + header,
         false},
        {"a trusted frame, a plain game address", L"http://passport." CLIENT_LOGIN_HOST_W L"/sso",
         L"http://www." CLIENT_LOGIN_HOST_W L"/play?x=" + header, true},
    };
    for (const Case& c : cases) {
        VARIANT_BOOL cancelled = VARIANT_FALSE;
        bool stayed = false;
        bool shown = false;
        Run(login.Address("/login"), [&](CLauncherStandardDlg& controls) {
            CWebBrowserEx& area = *controls.WebAreas()[0];
            shown = WaitForLocation(area, Wide(login.Address("/login")));
            ComPtr<IDispatch> top = TopBrowser(area);
            LocatedFrame frame(c.frameLocation, top.Get());
            cancelled = FireBeforeNavigateOfWide(area, frame.Dispatch(), c.game);
            // One that handed over closes by itself; one that did not must still be open.
            if (handOvers_ == 0) {
                stayed = launcher_->Hwnd() && IsWindowVisible(launcher_->Hwnd()) && IsWindowVisible(controls.Hwnd());
                Close(controls);
            }
        });
        EXPECT_TRUE(shown) << c.name << ": the login page was never shown";
        EXPECT_EQ(cancelled, VARIANT_TRUE) << c.name;
        EXPECT_EQ(handOvers_, c.opens ? 1 : 0) << c.name;
        if (c.opens) {
            EXPECT_EQ(Wide(gameUrl_), c.game) << c.name << ": the address kept exactly";
        }
        EXPECT_EQ(stayed, !c.opens) << c.name;
    }
}

}  // namespace
