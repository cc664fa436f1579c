/*
 * Runs a real modal dialog on the test's own thread and plays scripted steps into it from a timer.
 * PlayModal publishes the script through a thread-local pointer, Tick advances it as the dialog's
 * message loop dispatches the timer, and the dialog is ended once the steps are used up. Around
 * that, hooks count paints, copied probe programs leave record files that show what was started,
 * and COM helpers fire browser events or call an object the way script does.
 */
#include "game/game_window_fixture.h"

#include <gtest/gtest.h>

#include <exdispid.h>

#include <fstream>
#include <iterator>
#include <map>

#include "platform/com_ptr.h"
#include "com_doubles.h"
#include "platform/connection_point_win.h"
#include "process_driver.h"

namespace {

// The returned pointer aims at the bytes but shares ownership of the whole vector, so the buffer
// lives as long as any copy of it. A file that can't be opened gives a size of 0.
std::shared_ptr<const uint8_t> PackageBytes(const wchar_t* package, size_t& size) {
    std::wstring path = PackagePath(package);
    std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
    auto bytes = std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                        std::istreambuf_iterator<char>());
    size = bytes->size();
    return std::shared_ptr<const uint8_t>(bytes, bytes->data());
}

// The script being played, run by a thread timer.
struct Player {
    std::vector<Step> steps;
    size_t next = 0;
    // Tick count at the running step's first attempt; 0 means it has not been tried yet.
    DWORD stepStarted = 0;
    bool running = false;
    CGameDialog* dialog = nullptr;
};
thread_local Player* player = nullptr;

// Tries the current step once per tick until it returns true. A step that opens a modal loop of
// its own holds up the ones after it until it returns, because ticks arriving meanwhile are
// dropped.
void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (!player || player->running) return;  // a step's own message loop
    player->running = true;
    if (player->next < player->steps.size()) {
        Step& step = player->steps[player->next];
        if (player->stepStarted == 0) player->stepStarted = GetTickCount();
        bool done = step.run();
        // The unsigned difference stays right when the tick count wraps. A step that times out is
        // reported and then passed over, so the later steps still run and the dialog still gets
        // closed.
        if (!done && GetTickCount() - player->stepStarted > step.timeoutMs) {
            ADD_FAILURE() << "step " << player->next << " did not finish in time";
            done = true;
        }
        if (done) {
            ++player->next;
            player->stepStarted = 0;
        }
    } else if (player->dialog->Hwnd()) {
        player->dialog->EndDialog(IDCANCEL);
    }
    player->running = false;
}

}  // namespace

std::unique_ptr<CClientConfig> LoadSampleConfig(const wchar_t* package) {
    auto config = std::make_unique<CClientConfig>();
    size_t size = 0;
    std::shared_ptr<const uint8_t> bytes = PackageBytes(package, size);
    // The three calls depend on each other in this order, and the first failure skips the rest.
    // The expectation does not stop the test, so the config is returned even then.
    EXPECT_TRUE(config->OpenArchiveBytes(bytes, size) && config->LoadIni("config/cg.txt") && config->ReadSettings());
    return config;
}

// The step is finished on its first tick, so its timeout never comes into play.
Step Do(std::function<void()> action) {
    return {[action = std::move(action)] {
                action();
                return true;
            },
            10000};
}

Step WaitUntil(std::function<bool()> condition, DWORD timeoutMs) { return {std::move(condition), timeoutMs}; }

INT_PTR PlayModal(CGameDialog& dialog, std::vector<Step> steps) {
    Player play;
    play.steps = std::move(steps);
    play.dialog = &dialog;
    // Kept so that a step may itself call PlayModal: the inner script takes over the ticks and the
    // outer one resumes afterwards.
    Player* outer = player;
    player = &play;
    // Without a window the timer belongs to the thread, and whichever message loop is running
    // dispatches it. It must be set before DoModal, which does not return until the dialog ends.
    UINT_PTR timer = SetTimer(nullptr, 0, 30, &Tick);
    Dialog::SetMainWindow(&dialog);
    INT_PTR result = dialog.DoModal();
    Dialog::SetMainWindow(nullptr);
    KillTimer(nullptr, timer);
    player = outer;
    // Catches a dialog that closed by itself early, which would otherwise leave the remaining
    // steps silently unrun.
    EXPECT_EQ(play.next, play.steps.size()) << "the window ended before every step had run";
    return result;
}

namespace {
std::map<HWND, int> paints;  // by window, while a PaintCounter lives

// Sees paints sent straight to the window procedure, as UpdateWindow does; these never pass
// through the message queue.
LRESULT CALLBACK CountSentPaint(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && sent->message == WM_PAINT) ++paints[sent->hwnd];
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK CountTakenPaint(int code, WPARAM removed, LPARAM lParam) {
    const auto* taken = reinterpret_cast<const MSG*>(lParam);
    // Paints fetched from the queue are counted only on removal, since a peek that leaves the
    // message there would count the same one again.
    if (code == HC_ACTION && removed == PM_REMOVE && taken->message == WM_PAINT) ++paints[taken->hwnd];
    return CallNextHookEx(nullptr, code, removed, lParam);
}
}  // namespace

// Both hooks cover the constructing thread only. The counts are shared by all counters and cleared
// here, so only one counter should live at a time.
PaintCounter::PaintCounter()
    : sent_(SetWindowsHookExW(WH_CALLWNDPROC, &CountSentPaint, nullptr, GetCurrentThreadId())),
      taken_(SetWindowsHookExW(WH_GETMESSAGE, &CountTakenPaint, nullptr, GetCurrentThreadId())) {
    paints.clear();
}

PaintCounter::~PaintCounter() {
    if (sent_) UnhookWindowsHookEx(sent_);
    if (taken_) UnhookWindowsHookEx(taken_);
    paints.clear();
}

int PaintCounter::Of(HWND window) const {
    auto found = paints.find(window);
    return found == paints.end() ? 0 : found->second;
}

void PaintCounter::Clear() { paints.clear(); }

std::optional<MessageBoxSeen> FindMessageBox() {
    struct Search {
        std::optional<MessageBoxSeen> box;
    } search;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM param) -> BOOL {
            // Returning TRUE goes on to the next window, FALSE stops at the first match. With no
            // match the result stays empty.
            if (!IsWindowVisible(window) || !GetDlgItem(window, 0xFFFF)) return TRUE;
            reinterpret_cast<Search*>(param)->box = ReadMessageBox(window);
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.box;
}

// Lays out a path with a blank in it: started unquoted, "...\restart probe\probe.exe" would first
// be tried as "...\restart.exe", which is where the decoy sits. The probe program must lie beside
// the test executable.
RestartRecorder RestartRecorder::Make(const wchar_t* scratchName) {
    RestartRecorder recorder;
    std::wstring scratch = MakeScratchFolder(scratchName);
    recorder.folder = scratch + L"\\restart probe";
    CreateDirectoryW(recorder.folder.c_str(), nullptr);
    recorder.path = recorder.folder + L"\\probe.exe";
    recorder.decoy = scratch + L"\\restart.exe";
    recorder.witness = scratch + L"\\witness.exe";
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring probe = self;
    probe = probe.substr(0, probe.rfind(L'\\')) + L"\\command_line_probe.exe";
    for (const std::wstring* copy : {&recorder.path, &recorder.decoy, &recorder.witness})
        EXPECT_TRUE(CopyFileW(probe.c_str(), copy->c_str(), FALSE));
    return recorder;
}

namespace {
// Tries at once and then every 50 ms: a wait of 100 reads at 0, 50 and 100, and a wait of 0 reads
// once.
std::optional<std::wstring> ReadRecord(const std::wstring& exe, DWORD waitMs) {
    std::wstring record = exe + L".txt";
    for (DWORD waited = 0;; waited += 50) {
        std::ifstream in(std::string(record.begin(), record.end()), std::ios::binary);  // ASCII test paths
        if (in) {
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // The final newline byte marks a complete record, so one still being written is read
            // again later. It is a single byte after two-byte characters, hence removed before the
            // size is halved.
            if (!bytes.empty() && bytes.back() == '\n') {
                bytes.pop_back();
                return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
            }
        }
        if (waited >= waitMs) return std::nullopt;
        Sleep(50);
    }
}

// Starts `exe` as the window starts a program (quoted, nothing inherited)
// and returns how long it took to write its record; nothing when it never did.
std::optional<DWORD> TimeAStart(const std::wstring& exe) {
    constexpr DWORD kNoStartTakesLonger = 30000;
    // A record left by an earlier start would otherwise be taken for this one's.
    DeleteFileW((exe + L".txt").c_str());
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    DWORD begin = GetTickCount();
    // With no application name given, the program is found by parsing the command line, so the
    // quotes matter. The buffer must be writable because CreateProcessW may modify it.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started))
        return std::nullopt;
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    if (!ReadRecord(exe, kNoStartTakesLonger)) return std::nullopt;
    return GetTickCount() - begin;
}
}  // namespace

std::optional<std::wstring> RestartRecorder::Recorded(DWORD waitMs) const { return ReadRecord(path, waitMs); }

// "Nothing was started" can only be said after a start would have shown,
// and how long that takes depends on the moment: a warm start under Wine
// takes a fraction of a second, a cold one or one on a loaded machine
// seconds. So the witness, a copy of the same probe, is started now and
// timed: a start the window made came before this call and has had at
// least as long once the witness has written its record. Waiting as long
// again (and at least a second) also covers one that was unluckier than
// the witness. A fixed wait would be either slow everywhere or too short
// on a busy machine.
void RestartRecorder::WaitOutASlowStart() const {
    std::optional<DWORD> took = TimeAStart(witness);
    if (!took) {
        ADD_FAILURE() << "the witness never started: nothing can be said about what else did";
        return;
    }
    // A witness that took 300 ms leads to a wait of 1000 more, one that took 4000 to 4000 more.
    Sleep(*took > 1000 ? *took : 1000);
}

bool RestartRecorder::DecoyRan() const {
    WaitOutASlowStart();
    // The record is made as the program starts: its mere existence counts.
    return FileExists(decoy + L".txt");
}

int RestartRecorder::Starts() const {
    WaitOutASlowStart();
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW((path + L".starts").c_str(), GetFileExInfoStandard, &data)) return 0;
    return int(data.nFileSizeLow);  // one byte a start
}

bool RestartRecorder::AnythingRan() const {
    WaitOutASlowStart();
    return FileExists(path + L".txt") || FileExists(decoy + L".txt");
}

WorkAreaOverride::WorkAreaOverride(RECT area) {
    // The old area must be read before the new one is set, for the destructor to restore. The
    // final 0 keeps the change out of the user profile and broadcasts nothing.
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &saved_, 0);
    SystemParametersInfoW(SPI_SETWORKAREA, 0, &area, 0);
}

WorkAreaOverride::~WorkAreaOverride() { SystemParametersInfoW(SPI_SETWORKAREA, 0, &saved_, 0); }

RECT WindowRectOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

RECT ChildRectOf(HWND child) {
    RECT r = WindowRectOf(child);
    // Treats the rectangle as two points and moves both from screen to parent coordinates: with
    // the parent's client origin at (100, 50), a corner at (110, 70) becomes (10, 20).
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Tests the window's own style bit, so a child counts as shown even while its parent is hidden;
// IsWindowVisible would say no.
bool IsShown(HWND window) { return window && (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0; }

// Copies what the window shows now, without asking for a repaint. Rows run from the top with no
// padding, so in a client area 200 wide the pixel (3, 2) is at index 403. Empty if the bitmap
// can't be made.
std::vector<uint32_t> ClientPixels(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = client.right;
    info.bmiHeader.biHeight = -client.bottom;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, client.right, client.bottom, screen, 0, 0, SRCCOPY);
    // GDI may batch the copy, so it has to be flushed before the bits are read directly.
    GdiFlush();
    std::vector<uint32_t> pixels;
    if (bits) pixels.assign(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + client.right * client.bottom);
    // A bitmap can't be deleted while it is selected into a device context.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    return pixels;
}

namespace {
// An event whose arguments are (frame, URL), as DocumentComplete and
// NavigateComplete2 have them.
void FireFrameEvent(IUnknown* control, DISPID dispid, IDispatch* frame, const std::wstring& url) {
    VARIANT address;
    VariantInit(&address);
    address.vt = VT_BSTR;
    address.bstrVal = SysAllocString(url.c_str());
    VARIANT urlArgument;
    VariantInit(&urlArgument);
    urlArgument.vt = VT_VARIANT | VT_BYREF;
    urlArgument.pvarVal = &address;
    VARIANT frameArgument;
    VariantInit(&frameArgument);
    frameArgument.vt = VT_DISPATCH;
    frameArgument.pdispVal = frame;
    // Arguments go last first, as DISPPARAMS holds them. The URL is passed by reference, so its
    // variant has to outlive the call and is cleared after it; the frame is only borrowed and
    // keeps its reference count.
    FireBrowserEvent(control, dispid, {urlArgument, frameArgument});
    VariantClear(&address);
}
}  // namespace

void FireDocumentComplete(CGameDialog& dialog, IDispatch* frame, const std::wstring& url) {
    FireFrameEvent(dialog.Browser()->GetControlUnknown(), DISPID_DOCUMENTCOMPLETE, frame, url);
}

void FireNavigateComplete(IUnknown* control, IDispatch* frame, const std::wstring& url) {
    FireFrameEvent(control, DISPID_NAVIGATECOMPLETE2, frame, url);
}

// The result is borrowed: callers must not release it or use it after the control is gone. Null if
// the control has no IDispatch.
IDispatch* TopLevelBrowser(CGameDialog& dialog) {
    IDispatch* top = nullptr;
    dialog.Browser()->GetControlUnknown()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&top));
    if (top) top->Release();  // the control keeps it alive
    return top;
}

// Takes the arguments in the order script writes them and reverses them for Invoke. Once the call
// is made they are cleared here, so strings from TextArgument must not be used again.
HRESULT CallAsScript(IDispatch* object, const wchar_t* name, std::vector<VARIANT> scriptOrder, WORD flags) {
    DISPID dispid = 0;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispid);
    if (FAILED(hr)) return hr;
    std::vector<VARIANT> lastFirst(scriptOrder.rbegin(), scriptOrder.rend());
    DISPPARAMS params{lastFirst.data(), nullptr, UINT(lastFirst.size()), 0};
    VARIANT result;
    VariantInit(&result);
    hr = object->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &result, nullptr, nullptr);
    EXPECT_EQ(result.vt, VT_EMPTY) << "nothing is returned to script";
    VariantClear(&result);
    for (VARIANT& argument : scriptOrder) VariantClear(&argument);
    return hr;
}

VARIANT TextArgument(const wchar_t* text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text);
    return v;
}

VARIANT NumberArgument(double value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R8;
    v.dblVal = value;
    return v;
}

// The value is stored as an int whatever the type, and a narrower type reads its low part: 5 as
// VT_I2 is still 5.
VARIANT IntArgument(int value, VARTYPE type) {
    VARIANT v;
    VariantInit(&v);
    v.vt = type;
    v.intVal = value;
    return v;
}
