#include "game/gm_chat_window_win.h"

#include <exdispid.h>

#include "browser/external_trust.h"
#include "browser/login_host.h"
#include "support/fixed_text.h"
#include "config/skin_image_win.h"
#include "game/account_fetch_win.h"
#include "game/game_dialog_callback_win.h"
#include "game/game_dialog_win.h"
#include "game/layout_win.h"
#include "game/script_commands.h"
#include "game/shortcut_keys_win.h"
#include "game/side_window_rules.h"
#include "platform/text.h"
#include "support/web_address.h"

namespace {
constexpr wchar_t kClassName[] = L"GmChatWindow";
// Made hidden; shown by the GM button. Without a maximise box: the window
// answers HTCAPTION everywhere, and with one a double-click anywhere on it
// would let the system blow its fixed layout up to the whole screen.
constexpr DWORD kWindowStyle = WS_POPUP;
constexpr DWORD kPageHostStyle = 0x50001000;          // WS_CHILD | WS_VISIBLE | the host's class bit
constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE;
constexpr UINT kCloseCommand = kTitleButtonCommandBase + 5;  // the close button of the packaged skins
constexpr COLORREF kBackground = RGB(kGmChatBackground.r, kGmChatBackground.g, kGmChatBackground.b);
constexpr COLORREF kFrame = RGB(kGmChatFrame.r, kGmChatFrame.g, kGmChatFrame.b);
constexpr COLORREF kControlText = RGB(200, 167, 66);

bool RegisterWindowClass() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kClassName;
    return RegisterClassExW(&windowClass) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// A name as the windows keep texts: the OEM code page (the players'
// systems' ANSI code page too), cut to a 256-byte field at a whole character.
std::string FieldText(const std::wstring& text) {
    char field[256];
    CopyToField(field, OemFromWide(text).c_str());
    return field;
}
}  // namespace

CGmChatWnd::CGmChatWnd(CGameDialog& owner, GameDialogCallback& bridge)
    : owner_(owner),
      bridge_(bridge),
      browserEvents_(DIID_DWebBrowserEvents2) {
    OnMessage(WM_CREATE, [this](WPARAM, LPARAM) { return OnCreate(); });
    OnMessage(WM_PAINT, [this](WPARAM, LPARAM) {
        OnPaint();
        return LRESULT(0);
    });
    for (UINT message : {WM_CTLCOLORMSGBOX, WM_CTLCOLOREDIT, WM_CTLCOLORLISTBOX, WM_CTLCOLORBTN, WM_CTLCOLORDLG,
                         WM_CTLCOLORSCROLLBAR, WM_CTLCOLORSTATIC}) {
        OnMessage(message, [this](WPARAM wParam, LPARAM) {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, kControlText);
            if (!blackBrush_) blackBrush_.Reset(CreateSolidBrush(RGB(0, 0, 0)));
            return reinterpret_cast<LRESULT>(blackBrush_.Get());
        });
    }
    // The window has no caption: a press anywhere on its own surface moves it.
    OnMessage(WM_NCHITTEST, [this](WPARAM, LPARAM) {
        Default();
        return LRESULT(HTCAPTION);
    });
    OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) {
        browserEvents_.Disconnect();
        return Default();
    });
    OnCommandId(kCloseCommand, [this] { owner_.HideGmChat(); });
    // Alt+F4 and "Close window" on its taskbar button close it as its own
    // close button does: hidden, so that the GM button opens it again and
    // its page goes on reporting messages. Only the game window ends it.
    OnMessage(WM_CLOSE, [this](WPARAM, LPARAM) {
        owner_.HideGmChat();
        return LRESULT(0);
    });
    OnMessage(WM_SYSCOMMAND, [this](WPARAM command, LPARAM) {
        switch (command & 0xFFF0) {
        case SC_CLOSE:
            owner_.HideGmChat();
            return LRESULT(0);
        case SC_MAXIMIZE:  // its layout has one size
            return LRESULT(0);
        default:
            return Default();
        }
    });
}

CGmChatWnd::~CGmChatWnd() { DestroyWindow(); }

IDispatch* CGmChatWnd::Bridge() const { return &bridge_; }

bool CGmChatWnd::CreateHidden(const LayoutRect& workArea) {
    if (!RegisterWindowClass()) return false;
    if (!CreateEx(0, kClassName, L"", kWindowStyle, ToRect(GmChatWindowRect(workArea)), nullptr, 0)) return false;
    SetLayeredAlpha(0, 255, LWA_ALPHA);
    return true;
}

void CGmChatWnd::SetLayeredAlpha(COLORREF colourKey, BYTE alpha, DWORD) {
    // Only a layered window takes it; for others the call changes nothing.
    SetLayeredWindowAttributes(Hwnd(), colourKey, alpha, LWA_ALPHA);
}

// ---------------------------------------------------------------------------
// Set-up: each step needs the one before; a failed step leaves the window
// as far as it got (it exists all the same).

LRESULT CGmChatWnd::OnCreate() {
    if (Default() == -1) return -1;
    if (!CreateCloseButton()) return 0;
    CreatePageHost();
    return 0;
}

bool CGmChatWnd::CreateCloseButton() {
    CClientConfig& config = owner_.Config();
    CSkinImage sheet;
    if (!config.LoadSkinImage("config/style.png", sheet)) return false;
    // The first title button of the skins is the close button.
    if (config.GameButtons().empty()) return false;
    const GameButtonItem& item = config.GameButtons().front();
    if (item.image < 1 || size_t(item.image) > config.GamePics().size()) return false;
    const GamePicItem& picture = config.GamePics()[size_t(item.image - 1)];

    auto button = std::make_unique<CxSkinButton>();
    if (!button->Create(item.title, kButtonStyle, ToRect(GmChatCloseButtonRect(item, picture)), Hwnd(),
                        kTitleButtonCommandBase + UINT(item.type)))
        return false;
    ButtonPictures states = CutButtonPictures(sheet, picture);
    button->SetTag(BYTE(item.type));
    button->ApplySkin(states.normal, states.pressed, states.hover, nullptr, nullptr, nullptr, 0, 0, 0);
    closeButton_ = std::move(button);
    return true;
}

bool CGmChatWnd::CreatePageHost() {
    browserRect_ = GmChatPageRect();
    // Function keys go on to the game window's shortcut table.
    auto browser = std::make_unique<ShortcutPassingPageHost>();
    if (!browser->Create("", kPageHostStyle, ToRect(browserRect_), Hwnd(), kGmChatPageHostId)) return false;
    browser_ = std::move(browser);
    browserEvents_.On(DISPID_DOCUMENTCOMPLETE, [this](DISPPARAMS*) { DocumentComplete(); });
    browserEvents_.Connect(browser_->GetControlUnknown());
    return true;
}

// The platform names the chat page in answer to a signed request of type
// 2, made with the same values as the game window's account request.
void CGmChatWnd::OpenChatPage(const std::string& utf8Address) {
    // The page gets window.external: only a web address, never a file or a share.
    if (!browser_ || chatPageFound_ || !IsWebAddress(utf8Address)) return;
    chatPageAddress_ = OemFromReplyText(utf8Address);
    if (chatPageAddress_.empty()) return;
    chatPageFound_ = true;
    browser_->Navigate("about:blank");
    browser_->SetExternal(&bridge_);
    // The chat page the platform named, and the deployment's own hosts, as
    // for the game page.
    browser_->Controller().SetTrust(DeploymentTrust(owner_.Config(), owner_.Config().Settings().loginHost));
    browser_->Controller().TrustAddress(WideFromAnsi(chatPageAddress_.c_str()));
    browser_->AttachController(FALSE);
    browser_->put_Silent(TRUE);
    browser_->Navigate(chatPageAddress_.c_str());
}

// Any document of any frame: the chat page is the platform's own.
void CGmChatWnd::DocumentComplete() {
    if (!browser_) return;
    ComPtr<IDispatch> document = ComPtr<IDispatch>::Adopt(browser_->get_Document());
    if (document) page_.AttachDocument(document.Get());
    ShowWindow(browser_->Hwnd(), SW_SHOW);
}

// ---------------------------------------------------------------------------
// Painting and keys

void CGmChatWnd::OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(Hwnd(), &paint);
    RECT client;
    GetClientRect(Hwnd(), &client);
    UniqueGdiObject background(CreateSolidBrush(kBackground));
    FillRect(dc, &client, static_cast<HBRUSH>(background.Get()));
    DrawFrameEdges(dc, client, kFrame);
    char title[256] = {};
    int length = GetWindowTextA(Hwnd(), title, sizeof title);
    LOGFONTA font{};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    font.lfWeight = FW_BOLD;
    UniqueGdiObject bold(CreateFontIndirectA(&font));
    {
        SelectedObject selectedFont(dc, bold.Get());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, COLORREF(owner_.Config().Settings().titleColor));
        TextOutA(dc, 10, 10, title, length);
    }
    EndPaint(Hwnd(), &paint);
}

BOOL CGmChatWnd::PreTranslateMessage(MSG* message) {
    // The game window, which sees the key next, lets an Enter of the chat
    // page take the dialog route instead of holding it back.
    if (message->message == WM_KEYDOWN && message->wParam == VK_RETURN) enterMark_ = true;
    return Window::PreTranslateMessage(message);
}

// ---------------------------------------------------------------------------
// The chat page's calls

void CGmChatWnd::OnGmPageCall(DISPID dispid, const DISPPARAMS* params) {
    if (dispid == kDispGetNewMsg) {
        owner_.StartGmFlash();
        return;
    }
    if (dispid != kDispGetGsName || !params || params->cArgs == 0 || !params->rgvarg) return;
    // The script's first argument is the last element.
    const VARIANT& argument = params->rgvarg[params->cArgs - 1];
    if (argument.vt != VT_BSTR) return;
    std::wstring name = BoundedScriptText(argument.bstrVal, SysStringLen(argument.bstrVal));
    std::string text = FieldText(name);
    // Sized for what is shown: a name cut to the field counts as cut.
    size_t shown = WideFromAnsi(text.c_str()).size();

    SetWindowTextA(Hwnd(), text.c_str());
    InvalidateRect(Hwnd(), nullptr, TRUE);  // the title is painted, not a caption
    CxSkinButton* button = owner_.FindButtonByType(kGmChatButtonType);
    if (!button) return;
    SetWindowTextA(button->Hwnd(), text.c_str());
    // Wide enough for the name in the button's font, right edge kept.
    HDC dc = GetDC(button->Hwnd());
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    ReleaseDC(button->Hwnd(), dc);
    GameButtonItem& item = owner_.Config().GameButtons()[size_t(button->GetRecordIndex())];
    NamedButton named = NamedGmButton(item, metrics.tmMaxCharWidth, int(shown));
    item.x = named.x;
    item.width = named.width;
    // In full screen the button waits unseen; leaving full screen shows it.
    if (!owner_.IsFullScreen()) ShowWindow(button->Hwnd(), SW_SHOWNORMAL);
    owner_.PlaceTitleButton(*button);
}
