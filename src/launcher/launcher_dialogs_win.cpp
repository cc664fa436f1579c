#include "launcher/launcher_dialogs_win.h"

#include <exdispid.h>
#include <mshtml.h>
#include <servprov.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "browser/external_trust.h"
#include "browser/login_host.h"
#include "browser/web_browser_win.h"
#include "config/skin_image_win.h"
#include "launcher/launcher_rules.h"
#include "platform/com_ptr.h"
#include "platform/com_types_win.h"
#include "platform/message_box.h"
#include "platform/program_caption_win.h"
#include "platform/text.h"
#include "res/resource.h"
#include "skin/skin_button_win.h"
#include "update/update_job_win.h"

namespace {
constexpr UINT kButtonIdBase = 200;  // + the link's type: 201 link, 202 minimise, 203 close
constexpr UINT kMinimiseId = 202;
constexpr UINT kCloseId = 203;
constexpr UINT kWebAreaIdBase = 150;  // + the number of web areas made before
constexpr UINT kConfirmation = MB_OKCANCEL | MB_DEFBUTTON2 | MB_SYSTEMMODAL | MB_TASKMODAL;

RECT ToRect(const ScreenRect& r) { return {r.left, r.top, r.right, r.bottom}; }

bool IsKeyDown(const MSG* message) { return message->message == WM_KEYDOWN; }
bool Held(int key) { return GetKeyState(key) < 0; }

std::string PictureName(int number, const char* state) {
    return "config/" + std::to_string(number) + "_" + state + ".png";
}

// Whether two interface pointers are the same COM object.
bool SameObject(IUnknown* a, IUnknown* b) {
    ComPtr<IUnknown> first, second;
    if (a) a->QueryInterface(IID_IUnknown, first.PutVoid());
    if (b) b->QueryInterface(IID_IUnknown, second.PutVoid());
    return first && first.Get() == second.Get();
}

std::wstring WideOf(BSTR text) { return text ? std::wstring(text, SysStringLen(text)) : std::wstring(); }

// The address of the document a browser object (the web area's own or a
// frame's) shows now, before the navigation it announces; empty when it
// tells none.
std::wstring LocationOf(IDispatch* frame) {
    ComPtr<IWebBrowser2> browser;
    if (!frame || FAILED(frame->QueryInterface(IID_IWebBrowser2, browser.PutVoid())) || !browser) return {};
    Bstr location;
    if (FAILED(browser->get_LocationURL(location.Put()))) return {};
    return WideOf(location.Get());
}

bool ShowsNothingYet(const std::wstring& location) { return location.empty() || location == L"about:blank"; }

// The browser object of the frame, or the top-level browser, that holds a
// frame's browser object; null when it tells none. Its Parent names the
// containing browser, or the containing document or window, whose browser
// the document's window gives through its services.
ComPtr<IWebBrowser2> ContainingBrowserOf(IWebBrowser2* frame) {
    ComPtr<IDispatch> parent;
    if (FAILED(frame->get_Parent(parent.Put())) || !parent) return {};
    ComPtr<IWebBrowser2> browser;
    if (SUCCEEDED(parent->QueryInterface(IID_IWebBrowser2, browser.PutVoid())) && browser) return browser;
    ComPtr<IServiceProvider> services;
    ComPtr<IHTMLDocument2> document;
    ComPtr<IHTMLWindow2> window;
    if (SUCCEEDED(parent->QueryInterface(IID_IHTMLDocument2, document.PutVoid())) && document) {
        if (FAILED(document->get_parentWindow(window.Put())) || !window) return {};
        window->QueryInterface(IID_IServiceProvider, services.PutVoid());
    } else {
        parent->QueryInterface(IID_IServiceProvider, services.PutVoid());
    }
    if (!services) return {};
    if (FAILED(services->QueryService(IID_IWebBrowserApp, IID_IWebBrowser2, browser.PutVoid()))) return {};
    return browser;
}

// The locations of the browser object that navigates and of each browser
// holding it, up to and with the web area's top-level browser `top`; empty
// when the chain does not lead there (a frame that names no container, a
// loop), so that a frame whose surroundings are unknown vouches for nothing.
std::vector<std::wstring> LocationsUpToTop(IDispatch* navigating, IUnknown* top) {
    constexpr int kDeepestFrame = 32;  // far beyond any page's nesting; ends a loop
    ComPtr<IWebBrowser2> browser;
    if (!navigating || FAILED(navigating->QueryInterface(IID_IWebBrowser2, browser.PutVoid())) || !browser) return {};
    std::vector<std::wstring> locations;
    for (int depth = 0; browser && depth < kDeepestFrame; ++depth) {
        locations.push_back(LocationOf(browser.Get()));
        if (SameObject(browser.Get(), top)) return locations;
        ComPtr<IWebBrowser2> container = ContainingBrowserOf(browser.Get());
        if (container && SameObject(container.Get(), browser.Get())) break;
        browser = std::move(container);
    }
    return {};
}
}  // namespace

// ---------------------------------------------------------------------------
// Translucent dialog

CLauncherTranslucentDlg::CLauncherTranslucentDlg(LauncherContext context, Gdiplus::Bitmap* background,
                                                 const char* startUrl, Window* parent)
    : CTranslucentDialog(IDD_LAUNCHER_TRANSLUCENT, background, parent), context_(std::move(context)) {
    std::strncpy(startUrl_, startUrl ? startUrl : "", sizeof startUrl_ - 1);
    // The picture is the first thing the player sees; the buttons and the
    // web area come after it in any case.
    SetControlsAfterShowing(true);
}

CStandardDialog* CLauncherTranslucentDlg::MakeControlDialog() {
    auto* controls = new CLauncherStandardDlg(this, context_);
    controls->SetStartUrl(startUrl_);
    controls->SetPartner(this);
    return controls;
}

BOOL CLauncherTranslucentDlg::PreTranslateMessage(MSG* message) {
    if (IsKeyDown(message)) {
        switch (ClassifyTranslucentKey(unsigned(message->wParam), Held(VK_CONTROL), Held(VK_SHIFT))) {
        case LauncherKey::kToPage:
            return FALSE;
        case LauncherKey::kSwallow:
            return TRUE;
        case LauncherKey::kDefault:
            break;
        }
    }
    return CTranslucentDialog::PreTranslateMessage(message);
}

// ---------------------------------------------------------------------------
// Control dialog

CLauncherStandardDlg::CLauncherStandardDlg(CLauncherTranslucentDlg* partner, LauncherContext context)
    : CStandardDialog(IDD_LAUNCHER_STANDARD, RGB(0, 0, 0), partner),
      context_(std::move(context)),
      events_(DIID_DWebBrowserEvents2) {
    OnCommandId(kMinimiseId, [this] { OnLinkMinimize(); });
    OnCommandId(kCloseId, [this] { OnLinkClose(); });
    // Arguments arrive last first.
    events_.On(DISPID_DOCUMENTCOMPLETE, [this](DISPPARAMS* p) {
        if (p->cArgs >= 2 && p->rgvarg[1].vt == VT_DISPATCH) OnDocumentComplete(p->rgvarg[1].pdispVal, &p->rgvarg[0]);
    });
    events_.On(DISPID_BEFORENAVIGATE2, [this](DISPPARAMS* p) {
        if (p->cArgs >= 7 && p->rgvarg[6].vt == VT_DISPATCH && p->rgvarg[0].vt == (VT_BOOL | VT_BYREF))
            OnBeforeNavigate2(p->rgvarg[6].pdispVal, &p->rgvarg[5], p->rgvarg[0].pboolVal);
    });
}

CLauncherStandardDlg::~CLauncherStandardDlg() {
    // No event may reach this object while its web areas close.
    events_.Disconnect();
    webAreas_.clear();
    buttons_.clear();
}

BOOL CLauncherStandardDlg::PreTranslateMessage(MSG* message) {
    // Enter and Escape belong to the page: they never close the launcher.
    if (IsKeyDown(message) && ClassifyControlKey(unsigned(message->wParam)) == LauncherKey::kToPage) return FALSE;
    return CStandardDialog::PreTranslateMessage(message);
}

BOOL CLauncherStandardDlg::OnInitControls() {
    const GlobalSettings& settings = Config().Settings();

    // The update check runs beside the launcher; the job belongs to its thread.
    if (context_.checkForUpdate) {
        auto* job = new (std::nothrow)
            UpdateJob(Hwnd(), settings.version, settings.server, settings.port, settings.versionUrl, settings.exeUrl);
        if (!job) return FALSE;
        job->gkey = settings.gkey;
        job->gate = context_.updateGate;
        if (!StartUpdateThread(job)) delete job;
    }

    auto* partner = GetPartner();
    if (!partner) return FALSE;
    loginCenterColor_ = COLORREF(settings.loginCenterColor);
    SetWindowTextA(Hwnd(), settings.title);
    SetWindowTextA(partner->Hwnd(), settings.title);

    // The picture has shown already (this dialog is made after its show),
    // not yet activated. The elements are made now, while this dialog is
    // still an ordinary hidden window, so that the login page's request
    // leaves before the dialog is colour-keyed and placed, before it shows
    // and paints, before the picture's activation and before the desktop
    // shortcut's thread starts; the buttons show with the dialog.
    MakeElements();
    return TRUE;
}

bool CLauncherStandardDlg::MakeElements() {
    // A failure leaves the launcher open with what was made so far. The web
    // areas come first, whatever their place among the links: the login
    // page's request leaves before the button pictures are decoded.
    const auto& links = Config().Links();
    for (size_t i = 0; i < links.size(); ++i) {
        const LinkItem& link = links[i];
        if (link.type != LinkItem::kWebArea) continue;
        if (!MakeWebArea(link) || decided_) return false;
    }
    for (size_t i = 0; i < links.size(); ++i) {
        const LinkItem& link = links[i];
        bool made = true;
        if (link.type >= LinkItem::kUrlButton && link.type <= LinkItem::kCloseButton)
            made = MakeButton(int(i + 1), link);
        if (!made || decided_) return false;  // nothing more for a closing launcher
    }
    return true;
}

bool CLauncherStandardDlg::MakeButton(int number, const LinkItem& link) {
    CClientConfig& config = Config();
    auto button = std::make_unique<CxSkinButton>();
    CSkinImage normal, pressed, hover;
    if (!config.LoadSkinImage(PictureName(number, "n").c_str(), normal)) return false;
    RECT place = ToRect(LinkButtonRect(link, normal.Width(), normal.Height()));
    if (!button->Create("", WS_CHILD | WS_VISIBLE, place, Hwnd(), kButtonIdBase + UINT(link.type))) return false;
    // The window exists from here: keep the button even if a picture is missing.
    CxSkinButton& made = *buttons_.emplace_back(std::move(button));
    if (!config.LoadSkinImage(PictureName(number, "d").c_str(), pressed) ||
        !config.LoadSkinImage(PictureName(number, "o").c_str(), hover))
        return false;
    made.ApplySkin(normal.Detach(), pressed.Detach(), hover.Detach(), nullptr, nullptr, nullptr, 0, 0, 0);
    // A button without a link opens nothing when clicked.
    if (LauncherButtonOpensLink(link, config.Settings().linkSchemes)) made.SetLinkUrl(link.url);
    made.SetTag(BYTE(link.type));
    return true;
}

bool CLauncherStandardDlg::MakeWebArea(const LinkItem& link) {
    UINT id = kWebAreaIdBase + UINT(webAreas_.size());
    CWebBrowserEx& area = *webAreas_.emplace_back(std::make_unique<CWebBrowserEx>());
    webAreaRect_ = ToRect(LinkWebAreaRect(link));
    if (!area.Create("", WS_CHILD | WS_VISIBLE, webAreaRect_, Hwnd(), id)) return false;
    // Only the first web area decides where the login leads.
    if (id == kWebAreaIdBase) events_.Connect(area.GetControlUnknown());
    // Straight to the login page: a blank page first would have its
    // document, the browser's first, made before the login page's request
    // could leave. Only where the blank page is itself the game page (a
    // game-page text it contains, an empty one included) does the launcher
    // still go there first, and end at once.
    if (ReachesGamePage(L"about:blank", WideFromAnsi(Config().GameHeader()))) {
        ownAddresses_.push_back("about:blank");
        area.Navigate("about:blank");
        if (decided_) return true;
    }
    area.AttachController(FALSE);
    area.put_Silent(TRUE);
    std::string start = GetStartUrl()[0] ? GetStartUrl() : link.url;
    ownAddresses_.push_back(start);
    area.Navigate(start.c_str());
    // Nothing of the page shows until its document has loaded: with the
    // control collapsed, the host paints itself black once (the key colour,
    // so the background shows through) and is then held back. Done after
    // the navigation has been asked for, which is still before anything
    // could paint, so that the page's request need not wait for the
    // control's resizing.
    area.put_Width(0);
    area.put_Height(0);
    UpdateWindow(area.Hwnd());
    area.SetRedraw(FALSE);
    return true;
}

void CLauncherStandardDlg::OnDocumentComplete(IDispatch*, const VARIANT* url) {
    if (!RevealsLoginPage(AnsiFromBstr(BstrOf(url)))) return;
    for (auto& area : webAreas_) {
        area->put_Width(webAreaRect_.right - webAreaRect_.left);
        area->put_Height(webAreaRect_.bottom - webAreaRect_.top);
        area->SetRedraw(TRUE);
    }
}

void CLauncherStandardDlg::OnBeforeNavigate2(IDispatch* frame, const VARIANT* url, VARIANT_BOOL* cancel) {
    // Once the game page is found, the launcher only closes: no later
    // navigation may replace the address or go anywhere.
    if (decided_) {
        *cancel = VARIANT_TRUE;
        return;
    }
    std::wstring address = WideOf(BstrOf(url));
    // BeforeNavigate2 names the browser object that navigates: the web
    // area's control itself, or one of its frames. It does not say who
    // asked; what vouches is the document that browser object shows at this
    // moment, never an address asked for earlier (one that answered 204 or
    // was a download shows nothing), or the launcher's own request.
    std::wstring location = LocationOf(frame);
    IUnknown* top = webAreas_.empty() ? nullptr : webAreas_.front()->GetControlUnknown();
    bool topLevel = top && SameObject(frame, top);
    bool launchersOwn = false;
    if (topLevel) {
        // Asked for in the code page's bytes: the browser was given them as Navigate turned them.
        auto own = std::find_if(ownAddresses_.begin(), ownAddresses_.end(),
                                [&](const std::string& asked) { return WideFromAnsi(asked.c_str()) == address; });
        if (own != ownAddresses_.end()) {
            ownAddresses_.erase(own);
            // Only before any page has been shown: later, a page could ask
            // for the same address.
            launchersOwn = ShowsNothingYet(location);
        }
    }
    if (!ReachesGamePage(address, WideFromAnsi(Config().GameHeader()))) return;
    // A catch nobody vouches for (an advert's frame, a site the player went
    // on to, a trusted page inside another site's frame) is no login
    // leading to the game: it goes nowhere, and the launcher stays on its
    // page. A page can set the address of any frame it holds, so the frame
    // and every document around it up to the top must be trusted.
    if (!CatchIsVouchedFor(launchersOwn, LocationsUpToTop(frame, top),
                           DeploymentTrust(Config(), Config().Settings().loginHost))) {
        *cancel = VARIANT_TRUE;
        return;
    }
    // The game window opens the address from the code page's bytes: one
    // they cannot carry unchanged would be another address, so it is not
    // opened at all.
    std::string bytes = AnsiFromWide(address);
    if (WideFromAnsi(bytes.c_str()) != address) {
        *cancel = VARIANT_TRUE;
        return;
    }
    decided_ = true;
    if (context_.onGamePage) context_.onGamePage(bytes);
    *cancel = VARIANT_TRUE;  // the game page opens in the game window, not here
    OnOK();
}

void CLauncherStandardDlg::OnLinkMinimize() {
    ShowWindow(Hwnd(), SW_MINIMIZE);
    if (Window* partner = GetPartner()) ShowWindow(partner->Hwnd(), SW_MINIMIZE);
}

void CLauncherStandardDlg::OnLinkClose() {
    std::string caption = ProgramCaption();
    if (AskAnsi(Hwnd(), Config().Settings().closeMsg, caption.c_str(), kConfirmation) == IDOK) OnOK();
}
