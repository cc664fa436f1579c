#pragma once
// The game window made in the test process from the sample deployment,
// run modally while a script of steps plays inside its loop, and the
// things a test asks the real window about.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/client_config.h"
#include "game/game_dialog_win.h"
#include "process_driver.h"

// The sample deployment's configuration (or another test package's), fresh
// for each test (the window changes skey; tests change the account settings).
std::unique_ptr<CClientConfig> LoadSampleConfig(const wchar_t* package = L"good.exe");

// A step returns true when done; false runs it again on the next tick
// (waiting for something), until `timeoutMs` have passed.
struct Step {
    std::function<bool()> run;
    DWORD timeoutMs = 10000;
};
Step Do(std::function<void()> action);
Step WaitUntil(std::function<bool()> condition, DWORD timeoutMs = 10000);

// Runs `dialog` modally; the steps play inside its modal loop (and inside
// any message box it opens), one per tick. When they are done the dialog
// is ended, unless it ended itself. Returns DoModal's result.
INT_PTR PlayModal(CGameDialog& dialog, std::vector<Step> steps);

// Counts the WM_PAINT each window of the thread handles while it lives,
// whether sent (UpdateWindow, RDW_UPDATENOW) or taken from the queue.
class PaintCounter {
public:
    PaintCounter();
    ~PaintCounter();
    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;
    int Of(HWND window) const;
    void Clear();

private:
    HHOOK sent_ = nullptr;
    HHOOK taken_ = nullptr;
};

// The message box the thread shows now, if any.
std::optional<MessageBoxSeen> FindMessageBox();

// A command line recorder started in the program's place by restarts: it
// writes its command line next to itself (<path>.txt). Lies in a scratch
// folder whose name has a blank.
struct RestartRecorder {
    std::wstring folder;   // "...\\restart probe"
    std::wstring path;     // folder + "\\probe.exe"
    std::wstring decoy;    // "...\\restart.exe": what an unquoted path would start
    std::wstring witness;  // "...\\witness.exe": started by the test itself to time a start
    static RestartRecorder Make(const wchar_t* scratchName);
    // The command line the recorder was started with, waiting up to `waitMs` for it.
    std::optional<std::wstring> Recorded(DWORD waitMs = 10000) const;
    // Whether the decoy, or anything at all (the recorder or the decoy),
    // has been started by now. Both first wait until a start made before
    // the call would have shown, however slow the machine is just then.
    bool DecoyRan() const;
    bool AnythingRan() const;
    // How many times the recorder has been started by now (after the same wait).
    int Starts() const;

private:
    void WaitOutASlowStart() const;
};

// Screen and work area, restored when the object goes.
class WorkAreaOverride {
public:
    explicit WorkAreaOverride(RECT area);
    ~WorkAreaOverride();

private:
    RECT saved_{};
};

// DocumentComplete of `frame` (the top-level browser or a frame) at `url`.
void FireDocumentComplete(CGameDialog& dialog, IDispatch* frame, const std::wstring& url);
// The control's own IDispatch: what DocumentComplete names for the top level.
IDispatch* TopLevelBrowser(CGameDialog& dialog);

// Calls a method of a script-callable object as page script does:
// arguments in script order, DISPPARAMS last first.
HRESULT CallAsScript(IDispatch* object, const wchar_t* name, std::vector<VARIANT> scriptOrder,
                     WORD flags = DISPATCH_METHOD);
VARIANT TextArgument(const wchar_t* text);  // a VT_BSTR the caller frees with VariantClear
VARIANT NumberArgument(double value);       // a script number (VT_R8)
VARIANT IntArgument(int value, VARTYPE type = VT_I4);

// NavigateComplete2 of `frame` at `url`, fired at every sink of `control`
// as the control fires it: the hosts' controllers hand each new document
// its UI handler then.
void FireNavigateComplete(IUnknown* control, IDispatch* frame, const std::wstring& url);

RECT WindowRectOf(HWND window);
// A child's rectangle in its parent's client coordinates.
RECT ChildRectOf(HWND child);
bool IsShown(HWND window);
// The pixels of a window's client area as the screen shows them now.
std::vector<uint32_t> ClientPixels(HWND window);
