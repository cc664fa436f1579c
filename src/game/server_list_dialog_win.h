#pragma once
// The server list panel: a small child of the game window under its
// server-list button, with the server the player is on, a list of the
// others, a switch button that moves the game page to the chosen server,
// and a log-out link that starts the program again at the log-out address.
// The servers and the log-out address come from the packaged settings
// ([global] serverCount, [server%d], logoutUrl); without them the list is
// empty and both commands do nothing.
#include <windows.h>

#include <string>

#include "platform/dialog_win.h"
#include "platform/handles.h"
#include "skin/skin_button_win.h"

class CGameDialog;

class CSERVERLISTDLG : public Dialog {
public:
    explicit CSERVERLISTDLG(CGameDialog& game);
    ~CSERVERLISTDLG() override;

    CxSkinButton& SwitchButton() { return switchButton_; }
    // Command 1036: the game page moves to the chosen server.
    void SwitchServer();
    // Command 1037: a new instance at the log-out address, this one ended.
    void LogOut();
    // The account lookups named the server the game started on (OEM code
    // page): shown as the current one unless the player has switched since.
    void StartServerNamed(const std::string& name);

    BOOL PreTranslateMessage(MSG* message) override;

protected:
    BOOL OnInitDialog() override;

private:
    void FillList();
    LRESULT OnCtlColor(UINT message, HDC dc, HWND control);
    bool IsPartOfList(HWND control) const;
    void OnPaint();

    CGameDialog& game_;
    CxSkinButton switchButton_;
    UniqueGdiObject blackBrush_;
    UniqueGdiObject whiteBrush_;
    bool switched_ = false;
};
