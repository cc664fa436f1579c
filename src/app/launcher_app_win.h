#pragma once
// The application object: start-up work, then the windows one after the
// other as modal dialogs.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/start_phase.h"
#include "config/client_config.h"
#include "update/hand_over_gate.h"

namespace Gdiplus {
class Bitmap;
}
class CGameDialog;
class WorkBesideTheWindow;
class CLauncherTranslucentDlg;
struct UpdateJob;

class LauncherApp {
public:
    LauncherApp() = default;
    ~LauncherApp() = default;
    LauncherApp(const LauncherApp&) = delete;
    LauncherApp& operator=(const LauncherApp&) = delete;

    // Runs the whole program; always FALSE (no message loop of its own).
    BOOL InitInstance();
    // Shuts the platform down; the result is the process exit code.
    int ExitInstance();

    // Left by the launcher when the login leads to the game page.
    // `widensTrust`: a trusted document led there, so the game page's host
    // may use window.external (see CatchIsVouchedFor).
    void SetGameUrl(const char* url, bool widensTrust = false) {
        gameUrl_ = url;
        gameUrlWidensTrust_ = widensTrust;
    }
    const std::string& GameUrl() const { return gameUrl_; }
    bool GameUrlWidensTrust() const { return gameUrlWidensTrust_; }

    CClientConfig& Config() { return config_; }
    // Shared with the update thread: shut once the player reaches the game.
    std::shared_ptr<HandOverGate> UpdateGate() const { return updateGate_; }
    CGameDialog* GameDialog() const { return gameDialog_; }
    CLauncherTranslucentDlg* LauncherDialog() const { return launcherDialog_; }

private:
    bool LoadConfiguration();
    // Starts the launcher background's decode, when its size can be known
    // without it; false when it cannot.
    bool StartBackgroundDecode();
    // Otherwise: decodes it before the launcher is made; false (reported)
    // when it does not decode.
    bool DecodeBackgroundFirst();
    // Waits for that decode; false (reported) when it failed.
    bool BackgroundDecoded();
    // The desktop shortcut, made on a thread of its own once the first
    // window has shown or ended (the two would share the processor).
    void StartDesktopLink();
    // Runs the launcher until it closes; a login that reached the game page
    // has left its address with SetGameUrl.
    void RunLauncherWindow(const std::string& startUrl);
    // The update check of this run's settings, reporting to no window.
    std::unique_ptr<UpdateJob> MakeUpdateJob() const;
    // That check on a thread of its own, for a run that opens the game
    // window alone (it stages what it downloads).
    void StartGameUpdateCheck();
    void RunGameWindow(const std::string& url, bool urlWidensTrust);

    ULONG_PTR gdiplusToken_ = 0;
    bool socketsReady_ = false;
    bool oleReady_ = false;
    CClientConfig config_;
    std::optional<std::vector<uint8_t>> backgroundBytes_;  // config/main1.png as read
    Gdiplus::Bitmap* background_ = nullptr;  // until the launcher window takes it; else freed by ExitInstance
    std::unique_ptr<WorkBesideTheWindow> backgroundDecode_;  // writing into the background, until waited for
    SIZE backgroundSize_{};            // the size its header declares
    bool backgroundDecoded_ = false;  // by that decode
    std::unique_ptr<WorkBesideTheWindow> desktopLink_;  // the shortcut, made beside the first window
    CGameDialog* gameDialog_ = nullptr;
    CLauncherTranslucentDlg* launcherDialog_ = nullptr;
    std::string gameUrl_;
    bool gameUrlWidensTrust_ = false;
    bool updateThisRun_ = true;  // false after (or during) a hand-over
    bool updateAfterGameSetUp_ = false;  // the game window alone: its set-up's end starts the check
    std::shared_ptr<HandOverGate> updateGate_ = std::make_shared<HandOverGate>();
};

// The single application object.
extern LauncherApp theApp;
