#pragma once
// The launcher: the login window the player sees first. A translucent
// dialog draws the background picture with per-pixel alpha; its
// colour-keyed control dialog holds the image buttons and the web area of
// the [link%d] settings. When the page heads for the game page, the
// launcher hands that address to the program that runs it and closes.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/client_config.h"
#include "config/config_records.h"
#include "platform/event_sink_win.h"
#include "skin/translucent_dialog_win.h"
#include "update/hand_over_gate.h"

class CWebBrowserEx;
class CxSkinButton;

// What the launcher needs of the program that runs it.
struct LauncherContext {
    // The settings, the [link%d] sections and the pictures; outlives the launcher.
    CClientConfig* config = nullptr;
    // Handed to the update check; null lets a finished update always hand over.
    std::shared_ptr<HandOverGate> updateGate;
    // False for a run that follows a hand-over: no update check at all.
    bool checkForUpdate = true;
    // Called once, when the login heads for the game page with an address
    // the launcher vouches for (see CatchIsVouchedFor), in the ANSI code
    // page, exactly the address the browser gave. The launcher closes
    // right after.
    std::function<void(const std::string& url)> onGamePage;
};

class CLauncherTranslucentDlg : public CTranslucentDialog {
public:
    // Takes ownership of the background; `startUrl` replaces the configured
    // page of the web area when it is not empty.
    CLauncherTranslucentDlg(LauncherContext context, Gdiplus::Bitmap* background, const char* startUrl,
                            Window* parent);

    BOOL PreTranslateMessage(MSG* message) override;

protected:
    CStandardDialog* MakeControlDialog() override;
    void OnInitWidgets() override {}

private:
    LauncherContext context_;
    char startUrl_[256] = {};
};

class CLauncherStandardDlg : public CStandardDialog {
public:
    CLauncherStandardDlg(CLauncherTranslucentDlg* partner, LauncherContext context);
    ~CLauncherStandardDlg() override;

    BOOL PreTranslateMessage(MSG* message) override;

    const std::vector<std::unique_ptr<CxSkinButton>>& Buttons() const { return buttons_; }
    const std::vector<std::unique_ptr<CWebBrowserEx>>& WebAreas() const { return webAreas_; }
    const RECT& WebAreaRect() const { return webAreaRect_; }

    // The web area's events (public for the control's event sink).
    void OnDocumentComplete(IDispatch* frame, const VARIANT* url);
    void OnBeforeNavigate2(IDispatch* frame, const VARIANT* url, VARIANT_BOOL* cancel);

protected:
    BOOL OnInitControls() override;

private:
    // Makes the web areas of the [link%d] sections, then their buttons, each
    // in their order; false when one could not be made (the rest are then
    // not made).
    bool MakeElements();
    bool MakeButton(int number, const LinkItem& link);
    bool MakeWebArea(const LinkItem& link);
    void OnLinkMinimize();
    void OnLinkClose();

    CClientConfig& Config() const { return *context_.config; }

    LauncherContext context_;
    std::vector<std::unique_ptr<CxSkinButton>> buttons_;
    std::vector<std::unique_ptr<CWebBrowserEx>> webAreas_;
    RECT webAreaRect_{};
    COLORREF loginCenterColor_ = 0;
    bool decided_ = false;  // the game page was found: the launcher closes
    // The addresses the launcher itself sent the web area to, until their
    // navigations start (while the web area shows nothing but its blank page).
    std::vector<std::string> ownAddresses_;
    EventSink events_;  // of the first web area only
};
