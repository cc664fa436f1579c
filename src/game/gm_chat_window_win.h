#pragma once
// The GM chat window: a small borderless popup in which the player talks
// to a game master through the platform's chat page (named by the game
// window's account lookups). It draws its own dark
// frame, the GM's name as its title and a close button; the page's
// window.external calls getGsName and getNewMsg reach the game window
// through it. The game window makes it hidden during its set-up, shows it
// with the GM button and destroys it when it closes.
#include <windows.h>

#include <memory>
#include <string>
#include <utility>

#include "browser/web_browser_win.h"
#include "browser/web_page_win.h"
#include "game/game_layout.h"
#include "platform/event_sink_win.h"
#include "platform/handles.h"
#include "platform/window_win.h"
#include "skin/skin_button_win.h"

class CGameDialog;
class GameDialogCallback;

constexpr UINT kGmChatPageHostId = 170;

class CGmChatWnd : public Window {
public:
    // `owner` is the game window that makes it; `bridge` is the chat page's
    // window.external, which the owner keeps for the program's life (the
    // page may still hold it while this window goes).
    CGmChatWnd(CGameDialog& owner, GameDialogCallback& bridge);
    ~CGmChatWnd() override;

    // Makes the window hidden at the centre of the work area; the set-up
    // (close button, page host) runs while it is made.
    bool CreateHidden(const LayoutRect& workArea);
    // Opens the chat page the platform named (UTF-8, a web address), once
    // the game window's lookups bring it.
    void OpenChatPage(const std::string& utf8Address);

    // window.external of the chat page: getGsName (101) and getNewMsg (102).
    void OnGmPageCall(DISPID dispid, const DISPPARAMS* params);
    // Sets the window's layered alpha (used fully opaque, 255).
    void SetLayeredAlpha(COLORREF colourKey, BYTE alpha, DWORD flags);

    // An Enter key passed through this window; reading it clears it.
    bool TakeEnterMark() { return std::exchange(enterMark_, false); }
    bool EnterMarked() const { return enterMark_; }

    bool ChatPageFound() const { return chatPageFound_; }
    const std::string& ChatPageAddress() const { return chatPageAddress_; }
    CWebBrowserEx* Browser() const { return browser_.get(); }
    CxSkinButton* CloseButton() const { return closeButton_.get(); }
    CWebPage& Page() { return page_; }
    IDispatch* Bridge() const;

    BOOL PreTranslateMessage(MSG* message) override;

private:
    LRESULT OnCreate();
    bool CreateCloseButton();
    bool CreatePageHost();
    void OnPaint();
    void DocumentComplete();

    CGameDialog& owner_;
    GameDialogCallback& bridge_;
    std::unique_ptr<CWebBrowserEx> browser_;
    EventSink browserEvents_;
    std::unique_ptr<CxSkinButton> closeButton_;
    CWebPage page_;
    LayoutRect browserRect_;
    bool chatPageFound_ = false;
    bool enterMark_ = false;
    std::string chatPageAddress_;  // whole: a cut address is another page
    UniqueGdiObject blackBrush_;
};
