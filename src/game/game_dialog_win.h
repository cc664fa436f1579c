#pragma once
// The game window: a captionless dialog (template 107) that draws its own
// frame and title band around the game page, with its own maximised and
// normal states, full screen, the tray and the boss key, the title
// buttons and function keys, the page's window.external bridge, the
// account lookups of its set-up, refresh, cache clearing and close.
//
// This header is the map of the window; its member functions live in
// files by concern:
//   game_dialog_win.cpp           set-up, message routing, keys and mouse, documents
//   game_frame_win.cpp            painting, hit testing, sizing, the two own states
//   title_buttons_win.cpp         making, placing and showing the title buttons
//   tray_and_boss_key_win.cpp     tray icon, hot key, full screen
//   game_dialog_callback_win.cpp  the page bridge, both ways
//   account_lookup_win.cpp        account and server names, the chat page's address
//   gm_chat_button_win.cpp        the GM chat window's making, showing, and the flashing GM button
//   server_list_dialog_win.cpp    the server list panel (with the panel itself)
//   close_refresh_cache_win.cpp   refresh, cache clearing, close and restart
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/web_browser_win.h"
#include "browser/web_page_win.h"
#include "config/client_config.h"
#include "game/account_lookup_job_win.h"
#include "game/account_request.h"
#include "game/game_dialog_callback_win.h"
#include "game/game_layout.h"
#include "game/shortcut_table.h"
#include "platform/dialog_win.h"
#include "platform/event_sink_win.h"
#include "platform/handles.h"
#include "platform/hot_key_win.h"
#include "platform/tray_icon_win.h"
#include "skin/skin_button_win.h"

class CSkinImage;
// The side windows of the game: the GM chat window (made by the last step
// of set-up, gone with the close button's command) and the server list
// panel (made by the first server-list command).
class CGmChatWnd;
class CSERVERLISTDLG;

// Identifiers the window and its children use.
constexpr UINT kGamePageHostId = 170;
constexpr UINT kGameLogoId = 300;
constexpr UINT kGameCheckBoxId = 197;
constexpr UINT kTitleButtonCommandBase = 180;
constexpr UINT kTrayIconId = 128;
constexpr UINT kTrayMessage = WM_USER + 500;  // 0x5F4
// A tick of the GM button's flash timer, posted from the timer's thread;
// wParam is the timer's id.
constexpr UINT kGmFlashTickMessage = WM_APP + 1;
// The account lookups' worker has added results (no parameters).
constexpr UINT kAccountLookupMessage = WM_APP + 2;
// The rest of the set-up, after the first paint: the page host, the title
// buttons and the logo, then the GM chat window.
constexpr UINT kMakePageHostMessage = WM_APP + 3;
constexpr UINT kMakeGmChatMessage = WM_APP + 4;
constexpr UINT kFinishSetUpMessage = WM_APP + 5;
// The page host collapsed, after its first navigation has been asked for.
constexpr UINT kCollapsePageHostMessage = WM_APP + 6;
// The account lookups started, after the page host's other posted steps.
constexpr UINT kStartAccountLookupsMessage = WM_APP + 7;
// The GM chat window goes, posted by the close command: never under its
// page's script or a modal loop of its page.
constexpr UINT kDestroyGmChatMessage = WM_APP + 8;
constexpr int kBossKeyId = 0;
// The window timer that gives refresh and switching back when a server
// switch's page never completes.
constexpr UINT_PTR kServerSwitchTimer = 1;
constexpr DWORD kServerSwitchDeadlineMs = 30000;
// The window timer of the account lookups' one deadline, for all three
// requests together, name resolution included.
constexpr UINT_PTR kAccountLookupTimer = 2;
constexpr DWORD kAccountLookupDeadlineMs = 10000;
// While the GM chat page's own modal window (a script's alert, a file
// dialog) is open, its destruction waits: this timer asks again.
constexpr UINT_PTR kGmChatDestroyTimer = 3;
constexpr DWORD kGmChatDestroyRetryMs = 100;

class CGameDialog : public Dialog {
public:
    // The application object's game window, as the page bridge finds it.
    using GameWindowFinder = std::function<CGameDialog*()>;

    // `config` is the program's configuration: read, except skey, which the
    // account lookup replaces with the game URL's server key.
    // `findGameWindow` is how the bridge finds the game window (through the
    // application object); without it, this window.
    explicit CGameDialog(CClientConfig& config, GameWindowFinder findGameWindow = nullptr);
    ~CGameDialog() override;

    // --- Operations of the application and the other windows ---------------
    void SetPageUrl(const std::string& url) { gameUrl_ = url; }
    // Whether the host of the address set with SetPageUrl may use
    // window.external (a trusted document led there); the deployer's own
    // hosts may in any case. Read when the page host is made.
    void SetPageUrlTrusted(bool trusted) { pageUrlTrusted_ = trusted; }
    const std::string& PageUrl() const { return gameUrl_; }
    // Called once, when the window's set-up has ended: shown with its page
    // host, title buttons and logo, or stopped early by a step that failed.
    // Work that would have slowed the show waits for it.
    void SetOnSetUp(std::function<void()> setUp) { onSetUp_ = std::move(setUp); }
    // Places buttons, check box and page for the current size and state.
    void Relayout();
    void Maximise();
    void Restore();
    // The restore button shows when maximised, the maximise button otherwise.
    void ShowPlacementButtons();
    // Paints the title band's text rectangle at once (outside WM_PAINT).
    void DrawTitleText();
    // A new title text: its box alone is painted again, at once (page
    // script may rewrite it many times a second).
    void RepaintTitle();
    // One title button whose record changed (the GM button named): moved
    // to the place its record gives, and it and what it uncovered painted
    // again; the other buttons and the page stay as they are.
    void PlaceTitleButton(CxSkinButton& button);
    CxSkinButton* FindButtonByType(int type) const;
    void HideGmChat();
    void ShowGmChat();
    // Hides the GM chat window at once and destroys it from a posted
    // message, once no modal window of its page is open.
    void DestroyGmChatLater();
    // The GM chat page has a new message: the GM button flashes until the
    // chat window is opened.
    void StartGmFlash();
    void GmFlashStep();
    void ToggleServerList();
    // The server list's log-out: a new instance with `argument`, this window
    // ended without asking.
    void LogOut(const std::string& argument);
    void HideToTray();
    void ToggleFullScreen();
    void EnterFullScreen();
    void LeaveFullScreen();
    void ReloadGamePage();
    void ClearCacheWithConfirmation();
    void ConfirmClose();
    // Starts a new instance of the program (see SetRestartProgram), once in
    // the window's life: whatever asks again (a page's restart while a
    // close confirmation is open, then its OK) starts nothing more.
    void RestartProgram(const std::string& argument = "");
    // The server list moved the page to another server (refresh is
    // disabled until its page completes): after the deadline, refresh and
    // switching come back even if it never does.
    void ServerSwitchStarted();
    void SetServerSwitchDeadline(DWORD milliseconds) { serverSwitchDeadlineMs_ = milliseconds; }

    // --- The page bridge ----------------------------------------------------
    // window.external.JsCallClient(command, text).
    void OnJsCallClient(const DISPPARAMS* params);
    // Tells the page about a right-button press (2) or release (3).
    void NotifyPageMouse(int code, POINT screenPoint, bool shift);
    // The GM chat window, the server list panel or a window inside them.
    bool IsInSideWindow(HWND window) const;
    void CallClientCallJs(int code, const std::string& values);
    // The browser host completed a document (top level or a frame).
    void DocumentComplete(IDispatch* frame, const VARIANT* url);
    IDispatch* Bridge() const;

    // --- What other windows and the bridge read or change ---------------------
    const std::string& TitleText() const { return titleText_; }
    // A new title from elsewhere (a server switch): a server name that the
    // lookups bring later no longer replaces it.
    void SetTitleText(const std::string& text);
    const std::string& AccountName() const { return accountName_; }
    const std::string& ServerName() const { return serverName_; }
    CWebBrowserEx* Browser() const { return browser_.get(); }
    CWebPage& Page() { return page_; }
    // Null from the close command on: a chat window on its way out (see
    // DestroyGmChatLater) takes no more calls of its page.
    CGmChatWnd* GmChat() const { return gmChatGoing_ ? nullptr : gmChat_.get(); }
    CSERVERLISTDLG* ServerList() const { return serverList_.get(); }
    UINT GmFlashTimer() const { return flashTimer_; }  // 0 when the GM button is steady
    CClientConfig& Config() const { return config_; }
    // The values of the account requests, the game URL's server key whole.
    const AccountInterface& Account() const { return account_; }
    const std::vector<std::unique_ptr<CxSkinButton>>& Buttons() const { return buttons_; }
    // The account lookups have ended: all answered, or the deadline passed.
    bool AccountLookupsOver() const { return lookupsOver_; }
    // The lookups' worker thread (ends on its own; the window never waits for it).
    HANDLE AccountLookupThread() const { return lookupThread_.Get(); }
    const FramePieces& Pieces() const { return pieces_; }
    bool IsMaximised() const { return maximised_; }
    bool IsFullScreen() const { return fullScreen_; }
    bool IsSetUpDone() const { return setUpDone_; }
    bool NormalRectComputed() const { return normalRectComputed_; }
    bool GmButtonWaiting() const { return gmButtonWaiting_; }
    void ClearGmButtonWaiting() { gmButtonWaiting_ = false; }
    bool TrayIconShown() const { return tray_.Shown(); }
    bool BossKeyRegistered() const { return bossKey_.Registered(); }
    // The program RestartProgram starts: this executable unless told
    // otherwise (a test starts a recorder instead of itself).
    void SetRestartProgram(const std::wstring& path) { restartProgram_ = path; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* message) override;

private:
    // Set-up steps (game_dialog_win.cpp, account_lookup_win.cpp, title_buttons_win.cpp).
    void StartAccountLookups();
    void OnAccountLookupNotice();
    void ApplyAccountLookupResults(const AccountLookupResults& results);
    // Takes what has arrived and stops listening (done, or the deadline).
    void EndAccountLookups();
    // The window goes: no more results, none applied.
    void AbandonAccountLookups();
    // The title text without marking it rewritten (the window's own).
    void ShowTitle(const std::string& text);
    void CutFramePieces(const CSkinImage& sheet);
    // A picture of the archive the set-up needs; null (and reported) when
    // it is missing or does not decode.
    std::unique_ptr<CSkinImage> LoadPicture(const char* member);
    // Tells whoever waits for the set-up's end (SetOnSetUp), once.
    void SetUpEnded();
    void SetProgramIcons();  // once: after the page host, or when the set-up ends early
    // After the first paint: the page host and the program's icons, then
    // (posted) the host's collapse, FinishSetUp and the lookups.
    void MakePageHost();
    bool CreatePageHost();
    void CollapsePageHost();
    // Shows the page host's control at the page area's present size.
    void RevealPage();
    // The document a completed browser object shows: the host's own for
    // the top-level browser, a frame's own otherwise; null when none.
    ComPtr<IDispatch> CompletedDocument(IDispatch* frame) const;
    bool IsTopLevelBrowser(IDispatch* frame) const;
    // After a title button's command: the keys go to the page again.
    void GiveFocusBackToThePage();
    bool CreateTitleButtons(const CSkinImage& sheet);
    void CreateLogo(CSkinImage& picture);  // takes the picture
    // The title buttons and the logo, after the page host.
    void FinishSetUp();
    void CreateGmChat();
    void DestroyGmChatWhenIdle();
    // When Alt+D belongs to another program, the hide button's tip says so.
    void TellBossKeyIsTaken();
    // The GM button's normal, pressed and hover pictures, cut once.
    bool CutGmButtonPictures(const CxSkinButton& button);
    void SkinGmButton(CxSkinButton& button, bool flashing);
    void StopGmFlash();
    // Stops the flashing and gives the GM button its normal picture again.
    void EndGmFlash();
    void RunAction(GameAction action);

    // Messages (game_frame_win.cpp, tray_and_boss_key_win.cpp).
    void OnPaint();
    // Paints what lies in `dirty` (client coordinates).
    void PaintFrameAndTitleBand(HDC dc, const RECT& client, const RECT& dirty);
    LRESULT OnNcHitTest(LPARAM lParam);
    LRESULT OnNcDoubleClick(WPARAM hitCode, LPARAM lParam);
    void OnSizing(RECT* proposed);
    void OnSize();
    void OnActivate(WPARAM wParam);
    LRESULT OnTrayMessage(WPARAM id, LPARAM mouseMessage);
    void OnBossKey();
    void OnTaskbarCreated();
    // One confirmation box at a time: true when the player pressed OK.
    // While a box is open, further requests that would ask return false.
    bool Confirm(const char* text, const char* caption);

    // Pre-translation helpers (game_dialog_win.cpp, game_frame_win.cpp).
    bool IsOnTitleButton(POINT screenPoint) const;
    bool HandleTitleBandDoubleClick(POINT screenPoint);
    void ShowTitleButtons(bool show);
    // Full screen: title buttons, check box, logo and server list panel go.
    void HideAllButThePage();
    // Back from the tray: as it was when it went, unless minimised then,
    // when it comes back as it was before it was minimised.
    void ShowFromTray();

    LayoutRect WindowRect() const;
    // Window placements are in workspace coordinates on Windows and in
    // screen coordinates under Wine: the offset between the two, measured
    // on the window itself.
    POINT PlacementOffset() const;
    void ApplyPlacement(const RECT& screenRect);

    CClientConfig& config_;
    GameWindowFinder findGameWindow_;
    std::wstring restartProgram_;

    AccountInterface account_;
    HWND rememberedFocus_ = nullptr;
    bool gmButtonWaiting_ = true;
    BridgeReference bridge_;        // the game page's window.external
    BridgeReference gmChatBridge_;  // the chat page's: it outlives the chat window
    std::unique_ptr<CWebBrowserEx> browser_;
    EventSink browserEvents_;
    std::string gameUrl_;
    bool pageUrlTrusted_ = false;
    std::function<void()> onSetUp_;
    std::unique_ptr<CSkinImage> sheetForButtons_;  // from the show until FinishSetUp
    std::unique_ptr<CSkinImage> logoPicture_;      // likewise
    UniqueGdiObject pieceBitmaps_[9];  // by piece number, 1 ... 8
    FramePieces pieces_;
    HWND logo_ = nullptr;
    UniqueGdiObject logoBitmap_;  // the static control shows it, the window owns it
    std::vector<std::unique_ptr<CxSkinButton>> buttons_;
    HWND checkBox_ = nullptr;
    ShortcutTable shortcuts_;
    std::string titleText_;
    bool titleRewritten_ = false;  // by page script or a server switch
    LayoutRect titleRect_;
    COLORREF titleColour_ = RGB(255, 255, 255);
    UniqueGdiObject titleFont_;
    std::string accountName_;
    std::string serverName_;
    std::shared_ptr<AccountLookupJob> lookup_;  // while the lookups run
    UniqueKernelHandle lookupThread_;
    bool lookupsOver_ = false;
    std::string chatPageWaiting_;  // a chat page named before the chat window was made
    bool pageHostWanted_ = false;  // set-up got as far as the page host's place
    bool pageHostRequested_ = false;
    LayoutPoint serverListButton_;  // configured x, work-area top + y, at creation
    bool fullScreen_ = false;
    // The server-list button shows from the first full screen on, even one
    // entered and left before the set-up made the buttons.
    bool beenInFullScreen_ = false;
    bool serverListShownBeforeFullScreen_ = false;
    bool maximised_ = false;
    LayoutRect fullScreenRect_;
    WINDOWPLACEMENT beforeFullScreen_{};
    mutable POINT placementOffset_{};  // the last one measured
    LayoutRect normalRect_;
    bool normalRectComputed_ = false;
    LayoutPoint minimumSize_;
    bool setUpDone_ = false;
    UniqueIcon bigIcon_;
    UniqueIcon smallIcon_;
    CWebPage page_;
    LayoutRect browserRect_;
    bool pageRevealed_ = false;  // by a completed document or a reload: the host is no longer collapsed
    HotKey bossKey_;
    TrayIcon tray_;
    UINT taskbarCreatedMessage_ = 0;  // registered by the shell's name
    bool confirming_ = false;  // a confirmation box is open
    bool restarted_ = false;   // a new instance has been started
    DWORD serverSwitchDeadlineMs_ = kServerSwitchDeadlineMs;
    UniqueGdiObject blackBrush_;
    UINT flashTimer_ = 0;  // the multimedia timer flashing the GM button, 0 when none
    bool flashPhase_ = false;
    UniqueGdiObject gmButtonPictures_[3];
    bool gmChatGoing_ = false;  // hidden, its destruction posted
    // Last, so they go first: they reach back into this window.
    std::unique_ptr<CGmChatWnd> gmChat_;
    std::unique_ptr<CSERVERLISTDLG> serverList_;
};
