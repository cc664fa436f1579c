// winsock2.h must come before <windows.h>, which would bring the old one.
#include <winsock2.h>

#include "app/launcher_app_win.h"

#include <windows.h>
#include <commctrl.h>
#include <gdiplus.h>
#include <ole2.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/desktop_link_win.h"
#include "app/start_phase.h"
#include "browser/document_mode_win.h"
#include "config/png_header.h"
#include "config/skin_image_win.h"
#include "config/startup_messages.h"
#include "game/game_dialog_win.h"
#include "launcher/launcher_dialogs_win.h"
#include "platform/com_scope.h"
#include "platform/handles.h"
#include "platform/message_box.h"
#include "platform/process_priority_win.h"
#include "platform/text.h"
#include "platform/worker_thread_win.h"
#include "res/resource.h"
#include "skin/translucent_dialog_win.h"
#include "update/hand_over_leftovers_win.h"
#include "update/update_job_win.h"

LauncherApp theApp;

// Work on a thread of its own while the interface thread makes the first
// window (the first picture decode in a process loads the codecs, the
// longest step before that window; the desktop shortcut is no part of the
// window at all). Wait() joins it; when no thread could be made, the work
// runs there instead.
class WorkBesideTheWindow {
public:
    explicit WorkBesideTheWindow(std::function<void()> work) : work_(std::move(work)) {
        thread_.Reset(StartWaitableWorkerThread(&Run, this));
    }
    ~WorkBesideTheWindow() { Wait(); }
    WorkBesideTheWindow(const WorkBesideTheWindow&) = delete;
    WorkBesideTheWindow& operator=(const WorkBesideTheWindow&) = delete;

    void Wait() {
        if (thread_) {
            WaitForSingleObject(thread_.Get(), INFINITE);
            thread_.Reset();
        } else if (work_) {
            std::exchange(work_, nullptr)();
        }
    }

private:
    static unsigned __stdcall Run(void* self) {
        std::exchange(static_cast<WorkBesideTheWindow*>(self)->work_, nullptr)();
        return 0;
    }

    std::function<void()> work_;
    UniqueKernelHandle thread_;
};

namespace {

// A shortcut on the desktop, named after the title, unless one already
// points at this executable or the program runs from the desktop itself.
void EnsureDesktopLink(const char* title) {
    wchar_t desktop[MAX_PATH] = {};
    wchar_t current[MAX_PATH] = {};
    // Without both folders there is nothing sound to compare or write into.
    if (!SHGetSpecialFolderPathW(nullptr, desktop, CSIDL_DESKTOPDIRECTORY, FALSE) || !desktop[0]) return;
    DWORD length = GetCurrentDirectoryW(MAX_PATH, current);
    if (length == 0 || length >= MAX_PATH) return;
    if (std::wcscmp(desktop, current) == 0) return;

    wchar_t executable[MAX_PATH] = {};
    length = GetModuleFileNameW(nullptr, executable, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    if (FindDesktopLink(executable, desktop)) return;
    // Named after the title, made safe: it stays in the desktop folder.
    CreateDesktopLink(executable, DesktopLinkPath(desktop, title).c_str(), nullptr);
}

// Captioned with the program's name: its file name without the extension.
void ShowNetworkFailure() {
    wchar_t text[256] = {};
    LoadStringW(GetModuleHandleW(nullptr), IDS_NETWORK_INIT_FAILED, text, 256);
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name = path;
    name.erase(0, name.rfind(L'\\') + 1);
    if (size_t dot = name.rfind(L'.'); dot != std::wstring::npos) name.resize(dot);
    MessageBoxW(nullptr, text, name.c_str(), MB_OK);
}

}  // namespace

BOOL LauncherApp::InitInstance() {
    // The hand-over batch runs at idle priority and so does the new version
    // it starts: a game at idle priority stutters.
    LeaveIdlePriority();
    InitCommonControls();
    std::srand(unsigned(std::time(nullptr)));

    WSADATA sockets{};
    socketsReady_ = WSAStartup(MAKEWORD(2, 2), &sockets) == 0;
    if (!socketsReady_) {
        ShowNetworkFailure();
        return FALSE;
    }
    // The windows host the WebBrowser control.
    oleReady_ = SUCCEEDED(OleInitialize(nullptr));
    Gdiplus::GdiplusStartupInput gdiplusInput;
    Gdiplus::GdiplusStartup(&gdiplusToken_, &gdiplusInput, nullptr);

    // What a hand-over left goes before anything else, also when the
    // package then turns out broken; the downloads, which the settings
    // name, once they are read. A run that follows a hand-over, or starts
    // during one, makes no update attempt.
    LeftoverPlan leftovers = CleanHandOverLeftovers("");
    if (!LoadConfiguration()) return FALSE;
    if (!leftovers.handOverUnderWay) CleanHandOverLeftovers(config_.Settings().exeUrl);
    updateThisRun_ = !leftovers.skipUpdate;
    // An update kept from an earlier run is handed over before any window
    // shows (the process ends there); a refused one is gone, and this run
    // makes no second attempt of its own: one hand-over attempt a start.
    if (updateThisRun_ && HandOverStaged(*MakeUpdateJob()) != kUpdateNotNewer) updateThisRun_ = false;
    StartPhase phase = ChooseStartPhase(config_.Settings().firstUrl, __argc, __argv);
    // The launcher's background decodes beside its window's set-up; the
    // game window decodes its own small pictures (a thread for them would
    // cost it more than it saves). The desktop shortcut is made once the
    // first window has shown: its thread would share the processor with the
    // show.
    if (phase.window == StartPhase::kLauncher && !StartBackgroundDecode() && !DecodeBackgroundFirst()) return FALSE;
    // Before the first browser control is made, the launcher's included.
    WriteDocumentMode(config_.Settings().documentMode);

    // firstUrl is the deployer's own address, trusted as such.
    bool urlWidensTrust = false;
    if (phase.window == StartPhase::kGame && updateThisRun_) {
        // The game window opens at once: whatever the check downloads is
        // kept for the next start, never handed over now. The check starts
        // once the window's set-up has ended: its thread and first request,
        // started before the window, delayed the window and the game page's
        // request by several milliseconds under Wine.
        updateGate_->CloseForTheGame();
        updateAfterGameSetUp_ = true;
    }
    if (phase.window == StartPhase::kLauncher) {
        RunLauncherWindow(phase.url);
        if (gameUrl_.empty()) {
            // The player closed the launcher: the program ends. An update
            // that completes meanwhile is kept for the next start rather
            // than reopening the program the player has just closed.
            while (!updateGate_->CloseForTheGame()) Sleep(10);
            return FALSE;
        }
        // An update that finishes from now on waits for the next start.
        // While a hand-over is under way the process is about to end; if
        // the hand-over fails instead, the gate opens again.
        while (!updateGate_->CloseForTheGame()) Sleep(10);
        phase.url = gameUrl_;
        urlWidensTrust = gameUrlWidensTrust_;
    }
    RunGameWindow(phase.url, urlWidensTrust);
    return FALSE;
}

std::unique_ptr<UpdateJob> LauncherApp::MakeUpdateJob() const {
    const GlobalSettings& settings = config_.Settings();
    auto job = std::make_unique<UpdateJob>(nullptr, settings.version, settings.server, settings.port,
                                           settings.versionUrl, settings.exeUrl);
    job->gkey = settings.gkey;
    job->gate = updateGate_;
    return job;
}

void LauncherApp::RunLauncherWindow(const std::string& startUrl) {
    // The window owns the background from here on.
    LauncherContext context;
    context.config = &config_;
    context.updateGate = updateGate_;
    context.checkForUpdate = updateThisRun_;
    // The launcher hands over only an address it vouches for.
    context.onGamePage = [this](const std::string& url) { SetGameUrl(url.c_str(), true); };
    auto launcher = std::make_unique<CLauncherTranslucentDlg>(std::move(context), background_, startUrl.c_str(), nullptr);
    background_ = nullptr;
    if (backgroundDecode_)
        launcher->SetBackgroundPending(backgroundSize_, [this] { return BackgroundDecoded(); });
    // The shortcut's thread would share the processor with the show.
    launcher->SetOnShown([this] { StartDesktopLink(); });
    launcherDialog_ = launcher.get();
    launcher->DoModal();
    // The window object owns the background: a decode still writing into it
    // (when the window ended before it drew) ends first.
    backgroundDecode_.reset();
    if (backgroundDecoded_) StartDesktopLink();  // when the window ended before it showed
    launcherDialog_ = nullptr;
}

void LauncherApp::RunGameWindow(const std::string& url, bool urlWidensTrust) {
    // The page bridge finds the game window through the application object.
    auto game = std::make_unique<CGameDialog>(config_, [this] { return gameDialog_; });
    // The shortcut's and the update check's threads would share the
    // processor with the show and the page's request. A window that ends
    // before its set-up ends the program: no check is started then.
    game->SetOnSetUp([this] {
        StartDesktopLink();
        if (std::exchange(updateAfterGameSetUp_, false)) StartGameUpdateCheck();
    });
    game->SetPageUrl(url);
    game->SetPageUrlTrusted(urlWidensTrust);
    gameDialog_ = game.get();
    Dialog::SetMainWindow(game.get());
    game->DoModal();
    StartDesktopLink();  // when the window ended before its set-up
    Dialog::SetMainWindow(nullptr);
    gameDialog_ = nullptr;
}

void LauncherApp::StartGameUpdateCheck() {
    UpdateJob* job = MakeUpdateJob().release();
    if (!StartUpdateThread(job)) delete job;
}

bool LauncherApp::LoadConfiguration() {
    config_.SetFailureReporter(ShowMessage);
    if (!config_.OpenArchive() || !config_.LoadIni("config/cg.txt") || !config_.ReadSettings()) return false;
    backgroundBytes_ = config_.ReadMember("config/main1.png");
    if (!backgroundBytes_) {
        ShowMessage(startup_text::kPictureMissing, startup_text::kCaption);
        return false;
    }
    return true;
}

bool LauncherApp::StartBackgroundDecode() {
    // The launcher is made while its background decodes, into a bitmap of
    // the size the PNG header declares; the window waits for the pixels
    // when it first draws (BackgroundDecoded).
    std::optional<DeclaredSize> size = PngDeclaredSize(backgroundBytes_->data(), backgroundBytes_->size());
    if (!size) return false;
    auto background = std::make_unique<Gdiplus::Bitmap>(size->width, size->height, PixelFormat32bppPARGB);
    if (background->GetLastStatus() != Gdiplus::Ok) return false;
    background_ = background.release();
    backgroundSize_ = {size->width, size->height};
    backgroundDecode_ = std::make_unique<WorkBesideTheWindow>([this, target = background_] {
        ComScope apartment(COINIT_MULTITHREADED);  // decoders may be COM objects
        backgroundDecoded_ = DecodePremultipliedInto(*backgroundBytes_, *target);
    });
    return true;
}

bool LauncherApp::DecodeBackgroundFirst() {
    // No header tells this background's size: it decodes while the
    // thread's first dialog is made ahead.
    Gdiplus::Bitmap* background = nullptr;
    {
        WorkBesideTheWindow decode([&] {
            ComScope apartment(COINIT_MULTITHREADED);  // decoders may be COM objects
            background = DecodePremultiplied(*backgroundBytes_);
        });
        MakeDialogAhead(IDD_LAUNCHER_TRANSLUCENT);
    }
    background_ = background;
    // A background that does not decode would make a launcher of no
    // size, which no player could see or close: it fails like a missing one.
    if (!background_) {
        ShowMessage(startup_text::kPictureMissing, startup_text::kCaption);
        return false;
    }
    backgroundDecoded_ = true;
    return true;
}

bool LauncherApp::BackgroundDecoded() {
    backgroundDecode_.reset();  // waits for the decode
    // A background that does not decode would show a launcher of nothing:
    // it fails like a missing one, before the window shows.
    if (!backgroundDecoded_) {
        ShowMessage(startup_text::kPictureMissing, startup_text::kCaption);
        return false;
    }
    return true;
}

void LauncherApp::StartDesktopLink() {
    if (desktopLink_) return;
    desktopLink_ = std::make_unique<WorkBesideTheWindow>(
        [title = std::string(config_.Settings().title)] { EnsureDesktopLink(title.c_str()); });
}

int LauncherApp::ExitInstance() {
    backgroundDecode_.reset();  // a decode not waited for ends before GDI+ does
    desktopLink_.reset();  // waits for the shortcut
    gameDialog_ = nullptr;
    // The background's pixels come from GDI+: release it before GDI+ goes.
    delete background_;
    background_ = nullptr;
    if (oleReady_) OleUninitialize();
    if (socketsReady_) WSACleanup();
    if (gdiplusToken_ == 0) return 0;
    Gdiplus::GdiplusShutdown(gdiplusToken_);
    return 0;
}

