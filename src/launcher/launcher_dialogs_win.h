#pragma once
// The launcher: the login window the player sees first. A translucent
// dialog draws the background picture with per-pixel alpha; its
// colour-keyed control dialog holds the image buttons and the web area of
// the [link%d] settings. When the page heads for the game page, the
// launcher keeps that address for the application and closes.
#include <windows.h>

#include <memory>
#include <vector>

#include "config/config_records.h"
#include "platform/event_sink_win.h"
#include "skin/translucent_dialog_win.h"

class CWebBrowserEx;
class CxSkinButton;

class CLauncherTranslucentDlg : public CTranslucentDialog {
public:
    // Takes ownership of the background; `startUrl` replaces the configured
    // page of the web area when it is not empty.
    CLauncherTranslucentDlg(Gdiplus::Bitmap* background, const char* startUrl, Window* parent);

    BOOL PreTranslateMessage(MSG* message) override;

protected:
    CStandardDialog* MakeControlDialog() override;
    void OnInitWidgets() override {}

private:
    char startUrl_[256] = {};
};

class CLauncherStandardDlg : public CStandardDialog {
public:
    explicit CLauncherStandardDlg(CLauncherTranslucentDlg* partner);
    ~CLauncherStandardDlg() override;

    BOOL PreTranslateMessage(MSG* message) override;

    const std::vector<std::unique_ptr<CxSkinButton>>& Buttons() const { return buttons_; }
    const std::vector<std::unique_ptr<CWebBrowserEx>>& WebAreas() const { return webAreas_; }
    const RECT& WebAreaRect() const { return webAreaRect_; }

    // The web area's events (public for the control's event sink).
    void OnDocumentComplete(IDispatch* frame, const VARIANT* url);
    void OnBeforeNavigate2(IDispatch* frame, const VARIANT* url, VARIANT_BOOL* cancel);

protected:
    BOOL OnInitDialog() override;

private:
    // Makes the buttons and web areas of the [link%d] sections in order;
    // false when one could not be made (the rest are then not made).
    bool MakeElements();
    bool MakeButton(int number, const LinkItem& link);
    bool MakeWebArea(const LinkItem& link);
    void OnLinkMinimize();
    void OnLinkClose();

    std::vector<std::unique_ptr<CxSkinButton>> buttons_;
    std::vector<std::unique_ptr<CWebBrowserEx>> webAreas_;
    RECT webAreaRect_{};
    COLORREF loginCenterColor_ = 0;
    bool decided_ = false;  // the game page was found: the launcher closes
    // The addresses the launcher itself sent the web area to, until their
    // navigations start, and the address the web area last went to.
    std::vector<std::string> ownAddresses_;
    std::string topDocument_;
    EventSink events_;  // of the first web area only
};
