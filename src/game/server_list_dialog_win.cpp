#include "game/server_list_dialog_win.h"

#include "config/skin_image_win.h"
#include "game/game_dialog_win.h"
#include "game/layout_win.h"
#include "game/shortcut_keys_win.h"
#include "game/side_window_rules.h"
#include "res/resource.h"

namespace {
// The switch button's pictures: the eighteenth [gamePic%d] section.
constexpr size_t kSwitchPicture = kServerListSwitchPicture;
constexpr COLORREF kLabelText = RGB(212, 165, 95);
constexpr COLORREF kActionText = RGB(kServerListActionText.r, kServerListActionText.g, kServerListActionText.b);
constexpr COLORREF kFrame = RGB(kServerListFrame.r, kServerListFrame.g, kServerListFrame.b);
}  // namespace

CSERVERLISTDLG::CSERVERLISTDLG(CGameDialog& game)
    : Dialog(IDD_SERVER_LIST, &game),
      game_(game),
      blackBrush_(CreateSolidBrush(RGB(0, 0, 0))),
      whiteBrush_(CreateSolidBrush(RGB(255, 255, 255))) {
    OnMessage(WM_PAINT, [this](WPARAM, LPARAM) {
        OnPaint();
        return LRESULT(0);
    });
    for (UINT message : {WM_CTLCOLORMSGBOX, WM_CTLCOLOREDIT, WM_CTLCOLORLISTBOX, WM_CTLCOLORBTN, WM_CTLCOLORDLG,
                         WM_CTLCOLORSCROLLBAR, WM_CTLCOLORSTATIC}) {
        OnMessage(message, [this, message](WPARAM wParam, LPARAM lParam) {
            return OnCtlColor(message, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        });
    }
    OnCommandId(IDC_SERVER_SWITCH, [this] { SwitchServer(); });
    OnCommandId(IDC_SERVER_LOGOUT, [this] { LogOut(); });
}

CSERVERLISTDLG::~CSERVERLISTDLG() { DestroyWindow(); }

BOOL CSERVERLISTDLG::OnInitDialog() {
    Dialog::OnInitDialog();
    SetFocus(game_.Hwnd());
    FillList();
    // Server names are the deployer's and the platform's: "&" is their own
    // character, not a mnemonic.
    HWND name = GetDlgItem(Hwnd(), IDC_SERVER_CURRENT_NAME);
    SetWindowLongPtrW(name, GWL_STYLE, GetWindowLongPtrW(name, GWL_STYLE) | SS_NOPREFIX);
    // The server the lookup named, until the player switches.
    if (!game_.ServerName().empty()) SetDlgItemTextA(Hwnd(), IDC_SERVER_CURRENT_NAME, game_.ServerName().c_str());

    switchButton_.SetCaptionColour(kActionText);
    switchButton_.SubclassDlgItem(IDC_SERVER_SWITCH, Hwnd());
    CClientConfig& config = game_.Config();
    CSkinImage sheet;
    if (!config.LoadSkinImage("config/style.png", sheet)) return FALSE;
    if (config.GamePics().size() <= kSwitchPicture) return FALSE;  // a plain button then
    const GamePicItem& picture = config.GamePics()[kSwitchPicture];
    ButtonPictures states = CutButtonPictures(sheet, picture);
    switchButton_.ApplySkin(states.normal, states.pressed, states.hover, nullptr, nullptr, nullptr, 1, 0, 0);
    return TRUE;
}

// The list sorts its items: each carries the number of its server entry.
void CSERVERLISTDLG::FillList() {
    HWND list = GetDlgItem(Hwnd(), IDC_SERVER_LIST);
    const auto& servers = game_.Config().Servers();
    for (size_t i = 0; i < servers.size(); ++i) {
        LRESULT item = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(servers[i].name.c_str()));
        if (item >= 0) SendMessageA(list, CB_SETITEMDATA, WPARAM(item), LPARAM(i));
    }
}

void CSERVERLISTDLG::SwitchServer() {
    HWND list = GetDlgItem(Hwnd(), IDC_SERVER_LIST);
    LRESULT item = SendMessageA(list, CB_GETCURSEL, 0, 0);
    if (item == CB_ERR) return;
    size_t entry = size_t(SendMessageA(list, CB_GETITEMDATA, WPARAM(item), 0));
    const auto& servers = game_.Config().Servers();
    if (entry >= servers.size()) return;
    const ServerItem& server = servers[entry];

    // The refresh button stays disabled until the new page has loaded: a
    // switch is under way.
    CxSkinButton* refresh = game_.FindButtonByType(kRefreshButtonType);
    if (refresh && !IsWindowEnabled(refresh->Hwnd())) return;
    if (CWebBrowserEx* browser = game_.Browser()) browser->SetRedraw(FALSE);
    if (refresh) EnableWindow(refresh->Hwnd(), FALSE);
    switched_ = true;
    game_.ServerSwitchStarted();
    game_.SetPageUrl(server.url);
    if (CWebBrowserEx* browser = game_.Browser()) browser->Navigate(server.url.c_str());

    HWND current = GetDlgItem(Hwnd(), IDC_SERVER_CURRENT_NAME);
    SetWindowTextA(current, server.name.c_str());
    RedrawWindow(current, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);

    // A title without a hyphen has no place for the name: it stands alone.
    const std::string configured = game_.Config().Settings().title;
    game_.SetTitleText(TitleAfterServerSwitch(configured, server.name).value_or(configured));
    game_.DrawTitleText();
}

void CSERVERLISTDLG::StartServerNamed(const std::string& name) {
    if (switched_ || !Hwnd()) return;
    HWND current = GetDlgItem(Hwnd(), IDC_SERVER_CURRENT_NAME);
    SetWindowTextA(current, name.c_str());
    RedrawWindow(current, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CSERVERLISTDLG::LogOut() {
    const std::string& address = game_.Config().Settings().logoutUrl;
    if (!address.empty()) game_.LogOut(address);
}

BOOL CSERVERLISTDLG::PreTranslateMessage(MSG* message) {
    // Enter and Escape go to the focused control: they never close the panel.
    if (message->message == WM_KEYDOWN && (message->wParam == VK_RETURN || message->wParam == VK_ESCAPE))
        return FALSE;
    // Function keys belong to the game window's shortcut table, next in
    // the chain (the panel is its child); the dialog keys would swallow them.
    if (IsShortcutKey(*message)) return FALSE;
    return Dialog::PreTranslateMessage(message);
}

// The combo box's edit field and drop-down list colour as the combo box.
bool CSERVERLISTDLG::IsPartOfList(HWND control) const {
    HWND list = GetDlgItem(Hwnd(), IDC_SERVER_LIST);
    if (control == list) return true;
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    return GetComboBoxInfo(list, &info) && (control == info.hwndItem || control == info.hwndList);
}

LRESULT CSERVERLISTDLG::OnCtlColor(UINT message, HDC dc, HWND control) {
    auto paint = [dc](COLORREF text, const UniqueGdiObject& brush) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, text);
        return reinterpret_cast<LRESULT>(brush.Get());
    };
    if (message == WM_CTLCOLORDLG) return reinterpret_cast<LRESULT>(blackBrush_.Get());
    if (IsPartOfList(control)) return paint(RGB(0, 0, 0), whiteBrush_);
    switch (GetDlgCtrlID(control)) {
    case IDC_SERVER_CURRENT_LABEL:
    case IDC_SERVER_CHOOSE_LABEL:
        return paint(kLabelText, blackBrush_);
    case IDC_SERVER_SWITCH:
    case IDC_SERVER_LOGOUT:
        return paint(kActionText, blackBrush_);
    case IDC_SERVER_CURRENT_NAME:
        return paint(RGB(255, 255, 255), blackBrush_);
    default:
        return Default();
    }
}

void CSERVERLISTDLG::OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(Hwnd(), &paint);
    RECT client;
    GetClientRect(Hwnd(), &client);
    DrawFrameEdges(dc, client, kFrame);
    EndPaint(Hwnd(), &paint);
}

// ---------------------------------------------------------------------------
// The game window's side of the panel

void CGameDialog::ToggleServerList() {
    if (serverList_) {
        HWND panel = serverList_->Hwnd();
        ShowWindow(panel, IsWindowVisible(panel) ? SW_HIDE : SW_SHOWNORMAL);
        return;
    }
    auto panel = std::make_unique<CSERVERLISTDLG>(*this);
    if (!panel->Create()) return;
    // Made from its template as a popup; it lives in the title band as a child.
    HWND hwnd = panel->Hwnd();
    LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    SetWindowLongPtrW(hwnd, GWL_STYLE, (style & ~LONG_PTR(WS_POPUP | WS_BORDER)) | WS_CHILD);
    SetParent(hwnd, Hwnd());
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    RECT client;
    GetClientRect(hwnd, &client);
    LayoutPoint at = ServerListPanelPosition(serverListButton_, client.right);
    MoveWindow(hwnd, at.x, at.y, client.right, client.bottom, TRUE);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    SetFocus(Hwnd());
    serverList_ = std::move(panel);
}

void CGameDialog::ServerSwitchStarted() {
    // Set again by every switch: the deadline counts from the latest.
    SetTimer(Hwnd(), kServerSwitchTimer, serverSwitchDeadlineMs_, nullptr);
}

void CGameDialog::LogOut(const std::string& argument) {
    RestartProgram(argument);
    Dialog::OnOK();
}
