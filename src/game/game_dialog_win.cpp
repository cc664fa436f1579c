#include "game/game_dialog_win.h"

#include <exdispid.h>

#include <utility>

#include "browser/external_trust.h"
#include "browser/login_host.h"
#include "config/skin_image_win.h"
#include "game/game_dialog_callback_win.h"
#include "game/gm_chat_window_win.h"
#include "game/layout_win.h"
#include "game/server_list_dialog_win.h"
#include "game/shortcut_keys_win.h"
#include "platform/com_types_win.h"
#include "platform/start_program_win.h"
#include "platform/text.h"
#include "res/resource.h"

namespace {
// WS_CHILD | WS_VISIBLE | the host's class bit, and clipped by its
// siblings as the control's own window is: the server list panel lies over
// the page, and a page that paints (all the time, in a game) must not paint
// over it.
constexpr DWORD kPageHostStyle = 0x50001000 | WS_CLIPSIBLINGS;

HICON LoadProgramIcon(int size) {
    return static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, size, size, 0));
}
}  // namespace

// ---------------------------------------------------------------------------
// Construction: the message map

CGameDialog::CGameDialog(CClientConfig& config, GameWindowFinder findGameWindow)
    : Dialog(IDD_GAME, nullptr),
      config_(config),
      findGameWindow_(findGameWindow ? std::move(findGameWindow) : GameWindowFinder([this] { return this; })),
      restartProgram_(OwnExecutablePath()),
      bridge_(new GameDialogCallback([this] { return findGameWindow_(); })),
      browserEvents_(DIID_DWebBrowserEvents2) {
    OnMessage(WM_PAINT, [this](WPARAM, LPARAM) {
        OnPaint();
        return LRESULT(0);
    });
    // The dialog's own background and the page host are black.
    for (UINT message : {WM_CTLCOLORMSGBOX, WM_CTLCOLOREDIT, WM_CTLCOLORLISTBOX, WM_CTLCOLORBTN, WM_CTLCOLORDLG,
                         WM_CTLCOLORSCROLLBAR, WM_CTLCOLORSTATIC}) {
        OnMessage(message, [this, message](WPARAM, LPARAM lParam) {
            LRESULT answer = Default();
            bool pageHost = browser_ && reinterpret_cast<HWND>(lParam) == browser_->Hwnd();
            if (message != WM_CTLCOLORDLG && !pageHost) return answer;
            if (!blackBrush_) blackBrush_.Reset(CreateSolidBrush(RGB(0, 0, 0)));
            return reinterpret_cast<LRESULT>(blackBrush_.Get());
        });
    }
    OnMessage(WM_NCHITTEST, [this](WPARAM, LPARAM lParam) { return OnNcHitTest(lParam); });
    OnMessage(WM_NCLBUTTONDBLCLK, [this](WPARAM wParam, LPARAM lParam) { return OnNcDoubleClick(wParam, lParam); });
    OnMessage(WM_SETCURSOR, [](WPARAM, LPARAM lParam) {
        // By CursorShape: arrow, west-east, north-south, the two diagonals.
        static const LPCTSTR kCursors[] = {IDC_ARROW, IDC_SIZEWE, IDC_SIZENS, IDC_SIZENWSE, IDC_SIZENESW};
        SetCursor(LoadCursor(nullptr, kCursors[int(CursorForHitCode(short(LOWORD(lParam))))]));
        return LRESULT(TRUE);
    });
    OnMessage(WM_SIZING, [this](WPARAM, LPARAM lParam) {
        OnSizing(reinterpret_cast<RECT*>(lParam));
        return LRESULT(TRUE);
    });
    OnMessage(WM_SIZE, [this](WPARAM, LPARAM) {
        LRESULT answer = Default();
        OnSize();
        return answer;
    });
    OnMessage(WM_QUERYDRAGICON, [this](WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(bigIcon_.Get()); });
    OnMessage(kTrayMessage, [this](WPARAM id, LPARAM mouse) { return OnTrayMessage(id, mouse); });
    OnMessage(WM_HOTKEY, [this](WPARAM, LPARAM) {
        OnBossKey();
        return LRESULT(0);
    });
    // The shell sends it to every top-level window when its taskbar has
    // been made anew (after Explorer restarts).
    taskbarCreatedMessage_ = RegisterWindowMessageW(L"TaskbarCreated");
    if (taskbarCreatedMessage_)
        OnMessage(taskbarCreatedMessage_, [this](WPARAM, LPARAM) {
            OnTaskbarCreated();
            return LRESULT(0);
        });
    OnMessage(WM_TIMER, [this](WPARAM timer, LPARAM) {
        if (timer == kGmChatDestroyTimer) {
            KillTimer(Hwnd(), kGmChatDestroyTimer);
            DestroyGmChatWhenIdle();
            return LRESULT(0);
        }
        if (timer == kAccountLookupTimer) {
            EndAccountLookups();  // the deadline: what has arrived counts, the rest never will
            return LRESULT(0);
        }
        if (timer != kServerSwitchTimer) return Default();
        // The switched-to page never completed: refresh (and with it the
        // next switch) comes back; a completed page has enabled it already.
        KillTimer(Hwnd(), kServerSwitchTimer);
        if (CxSkinButton* refresh = FindButtonByType(kRefreshButtonType)) EnableWindow(refresh->Hwnd(), TRUE);
        return LRESULT(0);
    });
    OnMessage(WM_ACTIVATE, [this](WPARAM wParam, LPARAM) {
        LRESULT answer = Default();
        OnActivate(wParam);
        return answer;
    });
    // The process may live on (a restart waits for nothing): give back
    // what the system lent the window.
    OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) {
        AbandonAccountLookups();  // before the window's handle goes
        bossKey_.Unregister();
        tray_.Remove();
        browserEvents_.Disconnect();
        StopGmFlash();
        gmChat_.reset();  // a popup of its own: it would outlive this window
        return Default();
    });
    OnMessage(kAccountLookupMessage, [this](WPARAM, LPARAM) {
        OnAccountLookupNotice();
        return LRESULT(0);
    });
    OnMessage(kMakePageHostMessage, [this](WPARAM, LPARAM) {
        MakePageHost();
        return LRESULT(0);
    });
    OnMessage(kCollapsePageHostMessage, [this](WPARAM, LPARAM) {
        CollapsePageHost();
        return LRESULT(0);
    });
    OnMessage(kStartAccountLookupsMessage, [this](WPARAM, LPARAM) {
        StartAccountLookups();
        return LRESULT(0);
    });
    OnMessage(kFinishSetUpMessage, [this](WPARAM, LPARAM) {
        FinishSetUp();
        return LRESULT(0);
    });
    OnMessage(kDestroyGmChatMessage, [this](WPARAM, LPARAM) {
        DestroyGmChatWhenIdle();
        return LRESULT(0);
    });
    OnMessage(kMakeGmChatMessage, [this](WPARAM, LPARAM) {
        CreateGmChat();
        return LRESULT(0);
    });
    OnMessage(kGmFlashTickMessage, [this](WPARAM timerId, LPARAM) {
        // A tick posted before the timer was stopped or replaced is stale.
        if (flashTimer_ && timerId == flashTimer_) GmFlashStep();
        return LRESULT(0);
    });
    // Every title button, a link button too (the button itself has opened
    // its link by now), hands the focus back once its command has run.
    for (int type = 1; type <= 18; ++type) {
        GameAction action = ActionOfButtonCommand(int(kTitleButtonCommandBase) + type);
        OnCommandId(kTitleButtonCommandBase + UINT(type), [this, action] {
            if (action != GameAction::kNone) RunAction(action);
            GiveFocusBackToThePage();
        });
    }
}

CGameDialog::~CGameDialog() {
    // The window goes while the pictures and objects its children show still exist.
    DestroyWindow();
}

IDispatch* CGameDialog::Bridge() const { return bridge_.Get(); }

// ---------------------------------------------------------------------------
// Set-up

BOOL CGameDialog::OnInitDialog() {
    bossKey_.Register(Hwnd(), kBossKeyId, MOD_ALT, 'D');  // another program may own it: see TellBossKeyIsTaken

    LOGFONTA font{};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    font.lfWeight = FW_BOLD;
    titleFont_.Reset(CreateFontIndirectA(&font));

    const GlobalSettings& settings = config_.Settings();
    const LayoutRect workArea = WorkArea();
    minimumSize_ = MinimumSize(settings, workArea);
    SetWindowTextW(Hwnd(), WideFromAnsi(settings.title).c_str());
    // The window covers the work area: maximised once its pictures are
    // there, or moved onto it when one is missing (moved first as well,
    // it would be placed twice).
    auto coverWorkArea = [&] {
        MoveWindow(Hwnd(), workArea.left, workArea.top, workArea.Width(), workArea.Height(), TRUE);
    };

    std::unique_ptr<CSkinImage> sheet = LoadPicture("config/style.png");
    if (!sheet) {
        coverWorkArea();
        SetUpEnded();
        return FALSE;
    }
    // The configured title until the lookups name the server.
    ShowTitle(settings.title);
    CutFramePieces(*sheet);
    titleRect_ = TitleRect(settings);
    titleColour_ = COLORREF(settings.titleColor);
    shortcuts_ = ShortcutTable::Bind(config_.GameButtons(), config_.Menus());

    // The frame and the title band show first. After the first paint comes
    // the page host (MakePageHost), so that the game page's request leaves
    // early; it posts the host's collapse, then the title buttons and the
    // logo (FinishSetUp, which posts the GM chat window), then the lookups.
    // A later step that fails still leaves the page.
    pageHostWanted_ = true;
    std::unique_ptr<CSkinImage> logo = LoadPicture("config/logo.png");
    if (!logo) {
        // Set-up ends after the title buttons, and the window is not maximised.
        coverWorkArea();
        CreateTitleButtons(*sheet);
        SetUpEnded();
        return FALSE;
    }
    Maximise();
    UpdateWindow(Hwnd());
    sheetForButtons_ = std::move(sheet);  // for FinishSetUp, after the page host
    logoPicture_ = std::move(logo);
    return TRUE;
}

std::unique_ptr<CSkinImage> CGameDialog::LoadPicture(const char* member) {
    auto picture = std::make_unique<CSkinImage>();
    return config_.LoadSkinImage(member, *picture) ? std::move(picture) : nullptr;
}

void CGameDialog::FinishSetUp() {
    std::unique_ptr<CSkinImage> sheet = std::move(sheetForButtons_);
    std::unique_ptr<CSkinImage> logo = std::move(logoPicture_);
    if (!sheet || !logo || !CreateTitleButtons(*sheet)) {
        SetUpEnded();
        return;
    }
    ShowPlacementButtons();
    CreateLogo(*logo);
    // F8 may have come first: the page alone covers the screen then, and
    // leaving full screen shows the rest.
    if (fullScreen_) HideAllButThePage();
    if (!bossKey_.Registered()) TellBossKeyIsTaken();
    setUpDone_ = true;
    Relayout();
    // The chat window comes only with a page and the whole set-up.
    if (browser_ && browser_->Hwnd()) PostMessageW(Hwnd(), kMakeGmChatMessage, 0, 0);
    SetUpEnded();
}

void CGameDialog::SetUpEnded() {
    SetProgramIcons();
    if (onSetUp_) std::exchange(onSetUp_, nullptr)();
}

void CGameDialog::SetProgramIcons() {
    // Loading and giving them costs several milliseconds under Wine: the
    // taskbar takes them once the window shows and its page is on its way.
    // Until then the window's button shows the system's default icon.
    if (bigIcon_) return;
    bigIcon_.Reset(LoadProgramIcon(GetSystemMetrics(SM_CXICON)));
    smallIcon_.Reset(LoadProgramIcon(GetSystemMetrics(SM_CXSMICON)));
    Send(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.Get()));
    Send(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.Get()));
}

void CGameDialog::MakePageHost() {
    if (browser_) return;
    // Made at the rectangle a window without a layout has (as it stays when
    // set-up stopped early); FinishSetUp places it, unless full screen came
    // first. One that cannot be made leaves the window without a page and
    // without the chat window.
    if (CreatePageHost() && fullScreen_)
        MoveWindow(browser_->Hwnd(), 0, 0, fullScreenRect_.Width(), fullScreenRect_.Height(), TRUE);
    SetProgramIcons();
    // The title buttons and the logo come after the page host's collapse,
    // posted before: placing them repaints the window, and nothing of the
    // page may paint before the host is collapsed.
    if (sheetForButtons_) PostMessageW(Hwnd(), kFinishSetUpMessage, 0, 0);
    // The names are asked for beside the window once the game page's
    // request is on its way: the lookups' thread and their first request,
    // started at once, delay it by several milliseconds under Wine. The
    // window fills them in as they arrive.
    PostMessageW(Hwnd(), kStartAccountLookupsMessage, 0, 0);
}

void CGameDialog::CutFramePieces(const CSkinImage& sheet) {
    const auto& pictures = config_.GamePics();
    for (int n = kTopLeft; n <= kBottomRight; ++n) {
        int number = config_.EdgeImages()[size_t(n - 1)];
        // A number naming no picture leaves the piece out (pack reports it).
        if (number < 1 || size_t(number) > pictures.size()) continue;
        const GamePicItem& picture = pictures[size_t(number - 1)];
        pieceBitmaps_[n].Reset(CutBitmap(sheet.Get(), picture.x, picture.y, picture.width, picture.height));
        pieces_.width[size_t(n)] = picture.width;
        pieces_.height[size_t(n)] = picture.height;
    }
}

bool CGameDialog::CreatePageHost() {
    browserRect_ = PageRectAtCreation(WorkArea(), pieces_);
    browser_ = std::make_unique<ShortcutPassingPageHost>();
    if (!browser_->Create("", kPageHostStyle, ToRect(browserRect_), Hwnd(), kGamePageHostId)) return false;
    // Unpainted from the start, so the area stays black until the game
    // page is ready; collapsed too, once its navigation has been asked for.
    browser_->SetRedraw(FALSE);
    browserEvents_.On(DISPID_DOCUMENTCOMPLETE, [this](DISPPARAMS* params) {
        // pDisp, URL: last first.
        if (params->cArgs < 2 || params->rgvarg[1].vt != VT_DISPATCH) return;
        DocumentComplete(params->rgvarg[1].pdispVal, &params->rgvarg[0]);
    });
    browserEvents_.Connect(browser_->GetControlUnknown());
    // Straight to the game page, with no blank page first: the blank page's
    // document (the browser's first) would be made before the game page's
    // request could leave. The controller and the bridge are in place
    // before the first navigation, so the game page's own completion
    // installs the UI policy all the same.
    browser_->SetExternal(bridge_.Get());
    // window.external for the deployment's own hosts, and for the game
    // page's host only when a trusted document led there.
    browser_->Controller().SetTrust(DeploymentTrust(config_, config_.Settings().loginHost));
    // The host as the browser will read it: the address the code page's
    // bytes stand for, not the bytes (a GBK trail byte can be an "@").
    if (pageUrlTrusted_) browser_->Controller().TrustAddress(WideFromAnsi(gameUrl_.c_str()));
    browser_->AttachController(FALSE);
    browser_->put_Silent(TRUE);
    browser_->Navigate(gameUrl_.c_str());
    // The collapse comes next, still before anything of the page could
    // paint, so that the page's request need not wait for it (resizing the
    // control takes several milliseconds under Wine).
    PostMessageW(Hwnd(), kCollapsePageHostMessage, 0, 0);
    return true;
}

void CGameDialog::CollapsePageHost() {
    // A document that completed first has shown the page already.
    if (!browser_ || pageRevealed_) return;
    browser_->put_Width(0);
    browser_->put_Height(0);
}

void CGameDialog::CreateLogo(CSkinImage& picture) {
    const GlobalSettings& s = config_.Settings();
    logo_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_BITMAP, s.logx, s.logy, picture.Width(),
                            picture.Height(), Hwnd(), reinterpret_cast<HMENU>(UINT_PTR(kGameLogoId)),
                            GetModuleHandleW(nullptr), nullptr);
    logoBitmap_.Reset(picture.Detach());
    SendMessageW(logo_, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(logoBitmap_.Get()));
}

// ---------------------------------------------------------------------------
// Commands, keys and the mouse

void CGameDialog::RunAction(GameAction action) {
    switch (action) {
    case GameAction::kCloseButton:
        // The GM chat window goes first, even when the player then cancels;
        // a button flashing for it would have nothing left to open.
        DestroyGmChatLater();
        EndGmFlash();
        ConfirmClose();
        break;
    case GameAction::kConfirmClose:
        ConfirmClose();
        break;
    case GameAction::kMaximise:
        Maximise();
        Relayout();
        break;
    case GameAction::kRestore:
        Restore();
        Relayout();
        break;
    case GameAction::kMinimise:
        ShowWindow(Hwnd(), SW_MINIMIZE);
        break;
    case GameAction::kHideToTray:
        HideToTray();
        break;
    case GameAction::kToggleFullScreen:
        ToggleFullScreen();
        break;
    case GameAction::kToggleServerList:
        ToggleServerList();
        break;
    case GameAction::kShowGmChat:
        ShowGmChat();
        break;
    case GameAction::kReloadPage:
        ReloadGamePage();
        break;
    case GameAction::kClearCache:
        ClearCacheWithConfirmation();
        break;
    case GameAction::kNone:
        break;
    }
}

BOOL CGameDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The menu commands are taken before the ordinary routing.
    GameAction menu = ActionOfMenuCommand(LOWORD(wParam));
    if (menu != GameAction::kNone) {
        RunAction(menu);
        return TRUE;
    }
    return Dialog::OnCommand(wParam, lParam);
}

BOOL CGameDialog::PreTranslateMessage(MSG* message) {
    switch (message->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Enter and Escape go to the focused window (the page): they never
        // press the dialog's default button or cancel it. An Enter the GM
        // chat window has marked as its own takes the dialog route.
        if (message->message == WM_KEYDOWN && message->wParam == VK_RETURN && gmChat_ && gmChat_->TakeEnterMark())
            return Dialog::PreTranslateMessage(message);
        if (message->message == WM_KEYDOWN && (message->wParam == VK_RETURN || message->wParam == VK_ESCAPE))
            return FALSE;
        // Function keys belong to the shortcut table; the page never sees one.
        if (IsShortcutKey(*message)) {
            RunAction(shortcuts_.ForFunctionKey(UINT(message->wParam)));
            return TRUE;
        }
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        // A side window's right click is its own (the chat page's menu, the
        // panel's): passed to the game page it would act on the game at a
        // point the player never clicked.
        if (IsInSideWindow(message->hwnd)) break;
        // The page learns of right clicks through clientCallJs only.
        NotifyPageMouse(message->message == WM_RBUTTONDOWN ? 2 : 3, ScreenPointOf(*message),
                        (message->wParam & MK_SHIFT) != 0);
        return TRUE;
    case WM_LBUTTONDOWN:
        if (IsOnTitleButton(ScreenPointOf(*message))) rememberedFocus_ = GetFocus();
        break;
    case WM_LBUTTONDBLCLK:
        // Only the window's own clicks: a side window lying over the band
        // (the GM chat window, the server list panel) keeps its own.
        if (message->hwnd == Hwnd() && HandleTitleBandDoubleClick(ScreenPointOf(*message))) return TRUE;
        break;
    default:
        break;
    }
    return Dialog::PreTranslateMessage(message);
}

bool CGameDialog::IsInSideWindow(HWND window) const {
    for (HWND side : {gmChat_ ? gmChat_->Hwnd() : nullptr, serverList_ ? serverList_->Hwnd() : nullptr})
        if (side && (window == side || IsChild(side, window))) return true;
    return false;
}

bool CGameDialog::IsOnTitleButton(POINT screenPoint) const {
    for (const auto& button : buttons_) {
        RECT r;
        if (GetWindowRect(button->Hwnd(), &r) && PtInRect(&r, screenPoint)) return true;
    }
    return false;
}

void CGameDialog::OnActivate(WPARAM wParam) {
    if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        // Only a window of its own: the server list panel, made as a popup
        // before it becomes a child, takes the focus for a moment.
        if (GetActiveWindow() == Hwnd() && focus && GetParent(focus) != Hwnd() && IsChild(Hwnd(), focus))
            rememberedFocus_ = focus;
    } else if (LOWORD(wParam) == WA_ACTIVE) {
        if (rememberedFocus_ && IsWindow(rememberedFocus_)) SetFocus(rememberedFocus_);
    }
}

// ---------------------------------------------------------------------------
// Documents of the page host

void CGameDialog::DocumentComplete(IDispatch* frame, const VARIANT* url) {
    if (!browser_) return;
    BSTR raw = BstrOf(url);
    const std::wstring address = raw ? std::wstring(raw, SysStringLen(raw)) : std::wstring();
    // A top-level document the window does not trust has replaced the
    // game's own page: the page object of that page (its login frame's
    // document, say) is gone with it, and nothing of the new one takes the
    // right clicks. The game's own page completing again (a refresh, a
    // jump within it) keeps the frame it holds.
    if (IsTopLevelBrowser(frame) && !browser_->Controller().Trusts(address)) page_.DetachDocument();
    // The login page, or a platform's test server on the local network,
    // shows the page; only the game's own document becomes the page object.
    const std::wstring marker = WideFromAnsi(LoginPageMarker(config_.Settings().loginHost).c_str());
    const std::wstring localServer = L"192.168.1";
    const bool loginPage = address.find(marker) != std::wstring::npos;
    if (!loginPage && address.find(localServer) == std::wstring::npos) return;
    // The page object is the target of every right click and of
    // clientCallJs: only a document the window trusts whose host and path
    // (not its query or fragment, which any advert can write) carry the
    // text, and that document itself, not the page around a frame of it.
    if (browser_->Controller().Trusts(address) && HostAndPathContain(address, loginPage ? marker : localServer)) {
        ComPtr<IDispatch> document = CompletedDocument(frame);
        if (document) page_.AttachDocument(document.Get());
    }
    RevealPage();
    if (!loginPage) return;  // a test server leaves refresh as it is
    if (CxSkinButton* refresh = FindButtonByType(kRefreshButtonType)) EnableWindow(refresh->Hwnd(), TRUE);
}

ComPtr<IDispatch> CGameDialog::CompletedDocument(IDispatch* frame) const {
    if (!frame) return {};
    if (IsTopLevelBrowser(frame)) return ComPtr<IDispatch>::Adopt(browser_->get_Document());
    ComPtr<IWebBrowser2> frameBrowser;
    ComPtr<IDispatch> document;
    if (SUCCEEDED(frame->QueryInterface(IID_IWebBrowser2, frameBrowser.PutVoid())) && frameBrowser)
        frameBrowser->get_Document(document.Put());
    return document;
}

bool CGameDialog::IsTopLevelBrowser(IDispatch* frame) const {
    ComPtr<IUnknown> top, completed;
    if (IUnknown* control = browser_->GetControlUnknown()) control->QueryInterface(IID_IUnknown, top.PutVoid());
    if (frame) frame->QueryInterface(IID_IUnknown, completed.PutVoid());
    return top && completed.Get() == top.Get();
}

void CGameDialog::RevealPage() {
    // The page area as it is now (maximised, normal or full screen, however
    // often it has changed since the set-up), not as it was made: the page
    // fills it, and a page collapsed at its start opens up again.
    RECT area{};
    GetClientRect(browser_->Hwnd(), &area);
    browser_->put_Width(area.right);
    browser_->put_Height(area.bottom);
    browser_->SetRedraw(TRUE);
    pageRevealed_ = true;
    RedrawWindow(browser_->Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CGameDialog::GiveFocusBackToThePage() {
    // A title button pressed with the mouse keeps the keyboard focus, and a
    // Space in a keyboard game would press it again (reload the page, open
    // or close the server list). The focus goes back where it was in the
    // page, or to the page's control; a command that has put another window
    // in front (the GM chat window, a box) or the window away keeps its own.
    // While the page is held back (black) its hidden host takes it, which
    // passes keys on to nothing (the dialog itself would hand a focus given
    // to it straight on to its first control, a title button). The server list panel, just opened, has it
    // too: the dialog hands the focus given to it on to its first control,
    // the panel's list, and a keyboard game's keys would land there.
    HWND focus = GetFocus();
    bool onButton = focus == Hwnd() || (serverList_ && IsChild(serverList_->Hwnd(), focus));
    for (const auto& button : buttons_) onButton |= button->Hwnd() == focus;
    if (!onButton || GetActiveWindow() != Hwnd() || !IsWindowVisible(Hwnd()) || IsIconic(Hwnd())) return;
    HWND host = browser_ ? browser_->Hwnd() : nullptr;
    if (!host) {
        SetFocus(Hwnd());
        return;
    }
    if (!IsWindowVisible(host)) {
        SetFocus(host);
        return;
    }
    HWND page = rememberedFocus_ && IsChild(host, rememberedFocus_) ? rememberedFocus_ : GetWindow(host, GW_CHILD);
    if (!page) page = host;
    // Also where the next activation puts it: the system's activation of
    // the window may still be on its way (the panel's making deactivated it).
    rememberedFocus_ = page;
    SetFocus(page);
}
