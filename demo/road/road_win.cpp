// The road of one run, driven from outside the way a player goes it: the
// launcher, the login that leads to the game page, the game window with the
// names the platform gave it, the GM chat window, the boss key, full screen,
// the server list and a switch of server, the confirmed close that starts a
// new instance, the log-out, and the self-update. Prints each step and saves
// a picture of each window the player meets, once the screen shows what
// pack's preview draws of it, or for a message box, what the system draws
// of the same box (else the step fails, and a difference picture is saved
// beside it).
//
//   road.exe <player folder> <platform address> <pictures folder>
//            <platform log> <update signed alike> <update signed otherwise>
//
// The folder holds the packaged Launcher.exe; the platform's request log is
// read to see what the program asked of it; the two updates are Unix paths
// the platform serves (the road reads them through Wine's Z: drive).
// Ends with 0 when every step went as it should.
#include <windows.h>
#include <gdiplus.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "config/client_config.h"
#include "game/game_dialog_win.h"
#include "picture_codec.h"
#include "platform/http_get_win.h"
#include "preview_layout.h"
#include "screen_capture_win.h"
#include "screen_match.h"
#include "server_list_preview.h"

namespace {

// --- What the road reports ------------------------------------------------

int failures = 0;

void Step(const char* text) { std::printf("\nroad: %s\n", text); }
bool Check(bool holds, const std::string& text) {
    std::printf("  %s %s\n", holds ? "ok   " : "FAILED", text.c_str());
    if (!holds) ++failures;
    std::fflush(stdout);
    return holds;
}

// --- Processes and windows ------------------------------------------------

struct Process {
    HANDLE handle = nullptr;
    DWORD id = 0;
};

Process Start(const std::string& exe, const std::string& folder, const std::string& argument = "") {
    std::string commandLine = "\"" + exe + "\"" + (argument.empty() ? "" : " " + argument);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    Process process;
    if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                       &info)) {
        CloseHandle(info.hThread);
        process = {info.hProcess, info.dwProcessId};
    }
    return process;
}

bool Ended(const Process& process, DWORD waitMs) {
    return process.handle && WaitForSingleObject(process.handle, waitMs) == WAIT_OBJECT_0;
}

void End(Process& process) {
    if (!process.handle) return;
    if (!Ended(process, 0)) TerminateProcess(process.handle, 0);
    WaitForSingleObject(process.handle, 5000);
    CloseHandle(process.handle);
    process = {};
}

std::string ImageOf(DWORD processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) return "";
    char image[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    QueryFullProcessImageNameA(process, 0, image, &size);
    CloseHandle(process);
    return image;
}

using WindowTest = std::function<bool(HWND)>;

// The first visible top-level window that passes, within the time.
HWND WaitForWindow(const WindowTest& test, DWORD timeoutMs = 30000) {
    struct Search {
        const WindowTest* test;
        HWND found;
    };
    for (DWORD waited = 0;; waited += 50) {
        Search search{&test, nullptr};
        EnumWindows(
            [](HWND window, LPARAM parameter) CALLBACK -> BOOL {
                auto* s = reinterpret_cast<Search*>(parameter);
                if (!IsWindowVisible(window) || !(*s->test)(window)) return TRUE;
                s->found = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (search.found || waited >= timeoutMs) return search.found;
        Sleep(50);
    }
}

DWORD ProcessOf(HWND window) {
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    return id;
}

// Closes a launcher through its system menu and waits for its process to end.
void CloseAndWait(HWND launcher) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, ProcessOf(launcher));
    PostMessageW(launcher, WM_SYSCOMMAND, SC_CLOSE, 0);
    if (process) {
        WaitForSingleObject(process, 10000);
        CloseHandle(process);
    }
}

// The launcher's picture window: layered, owned by nobody, with a
// companion that holds the web area (child 150).
WindowTest LauncherOf(const std::string& image) {
    return [image](HWND window) {
        if (GetWindow(window, GW_OWNER) || !(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED)) return false;
        return lstrcmpiA(ImageOf(ProcessOf(window)).c_str(), image.c_str()) == 0;
    };
}

// The game window once set up: its page host (170) and its title buttons
// (the close button, 185) come right after the first paint.
WindowTest GameWindowOf(const std::string& image) {
    return [image](HWND window) {
        return GetDlgItem(window, 170) && GetDlgItem(window, 185) &&
               lstrcmpiA(ImageOf(ProcessOf(window)).c_str(), image.c_str()) == 0;
    };
}

WindowTest MessageBoxOf(DWORD processId) {
    return [processId](HWND window) { return ProcessOf(window) == processId && GetDlgItem(window, 0xFFFF); };
}

HWND CompanionOf(HWND launcher) {
    struct Search {
        HWND owner;
        HWND found;
    } search{launcher, nullptr};
    EnumWindows(
        [](HWND window, LPARAM parameter) CALLBACK -> BOOL {
            auto* s = reinterpret_cast<Search*>(parameter);
            if (GetWindow(window, GW_OWNER) == s->owner && GetDlgItem(window, 150)) s->found = window;
            return !s->found;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring TextOf(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

// A top-level window of the process with that class, shown or not.
HWND TopLevelOf(DWORD processId, const wchar_t* className) {
    struct Search {
        DWORD processId;
        const wchar_t* className;
        HWND found;
    } search{processId, className, nullptr};
    EnumWindows(
        [](HWND window, LPARAM parameter) CALLBACK -> BOOL {
            auto* s = reinterpret_cast<Search*>(parameter);
            if (ProcessOf(window) == s->processId && ClassOf(window) == s->className) s->found = window;
            return !s->found;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The server list panel: a dialog among the game window's children, the
// one with the server list (1035).
HWND ServerListPanelOf(HWND game) {
    struct Search {
        HWND found;
    } search{nullptr};
    EnumChildWindows(
        game,
        [](HWND window, LPARAM parameter) CALLBACK -> BOOL {
            auto* s = reinterpret_cast<Search*>(parameter);
            if (ClassOf(window) == L"#32770" && GetDlgItem(window, 1035)) s->found = window;
            return !s->found;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string Utf8(const std::wstring& text) {
    int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(length > 0 ? length - 1 : 0), '\0');
    if (length > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes.data(), length, nullptr, nullptr);
    return bytes;
}

void Click(HWND button) {
    // The pointer goes there first: a mouse move the system makes up from
    // the real pointer while the button holds the mouse would otherwise
    // count as leaving it, and the release would be no click.
    POINT at{3, 3};
    ClientToScreen(button, &at);
    SetCursorPos(at.x, at.y);
    PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
}

// Puts the pointer in the screen's corner, off every window the road
// looks at, and waits until the display server has it there: a warp the
// server refuses (it may while another client holds the pointer) would
// leave a button under the pointer showing its hover picture.
bool PointerToCorner() {
    for (int attempt = 0; attempt < 50; ++attempt) {
        SetCursorPos(0, 0);
        POINT at{};
        if (GetCursorPos(&at) && at.x == 0 && at.y == 0) return true;
        Sleep(100);
    }
    return false;
}

void PressAltD() {
    INPUT keys[4] = {};
    const WORD codes[4] = {VK_MENU, 'D', 'D', VK_MENU};
    for (int i = 0; i < 4; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = codes[i];
        keys[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
    }
    SendInput(4, keys, sizeof(INPUT));
}

bool TrayHasIcon(HWND owner) {
    NOTIFYICONDATAA probe{};
    probe.cbSize = NOTIFYICONDATAA_V2_SIZE;
    probe.hWnd = owner;
    probe.uID = 128;
    return Shell_NotifyIconA(NIM_MODIFY, &probe) != FALSE;
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    for (DWORD waited = 0; !condition(); waited += 50) {
        if (waited >= timeoutMs) return false;
        Sleep(50);
    }
    return true;
}

RECT RectOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

std::string Describe(const RECT& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

// Bytes of the system's OEM code page (the game window's names) as UTF-8.
std::string Utf8FromOem(const std::string& text) {
    int length = MultiByteToWideChar(CP_OEMCP, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(size_t(length > 0 ? length : 1), L'\0');
    MultiByteToWideChar(CP_OEMCP, 0, text.c_str(), -1, wide.data(), length);
    return Utf8(wide.c_str());
}

// --- Pictures ---------------------------------------------------------------

bool PngEncoder(CLSID* clsid) {
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    std::vector<BYTE> buffer(size);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(count, size, encoders);
    for (UINT i = 0; i < count; ++i)
        if (lstrcmpW(encoders[i].MimeType, L"image/png") == 0) {
            *clsid = encoders[i].Clsid;
            return true;
        }
    return false;
}

// Saves what the screen shows as `name` in the pictures folder.
void SavePicture(const std::string& folder, const char* name, const char* what) {
    Sleep(400);  // let the windows finish painting
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP shot = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previous = SelectObject(memory, shot);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    SelectObject(memory, previous);
    std::string path = folder + "\\" + name;
    {
        Gdiplus::Bitmap bitmap(shot, nullptr);
        CLSID png;
        std::wstring widePath(path.begin(), path.end());
        if (PngEncoder(&png) && bitmap.Save(widePath.c_str(), &png, nullptr) == Gdiplus::Ok)
            std::printf("  picture %s: %s\n", name, what);
    }
    DeleteObject(shot);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}


// Saves the difference picture of a failed comparison as <name>-difference.png.
void WriteDifference(const Picture& difference, const std::string& folder, const std::string& name) {
    std::string path = folder + "\\" + name + "-difference.png";
    std::vector<uint8_t> png = EncodePng(difference);
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(png.data(), 1, png.size(), file);
        std::fclose(file);
    }
    std::printf("  (difference picture: %s)\n", path.c_str());
}

// Waits until the screen shows `expected` at the window's place (the
// display shows what was painted a moment later; 15 s at most). On failure
// the difference picture goes beside the pictures as <name>-difference.png.
bool ScreenShows(HWND window, const Picture& expected, const std::string& folder, const std::string& name) {
    ScreenComparison comparison;
    for (DWORD waited = 0; waited <= 15000; waited += 100) {
        RECT place{};
        GetWindowRect(window, &place);
        comparison = CompareWithScreen(expected, ScreenPicture(), place.left, place.top);
        if (comparison.Matches()) return true;
        Sleep(100);
    }
    WriteDifference(comparison.difference, folder, name);
    std::printf("  (%d of %d pixels differ from the preview)\n", comparison.differing, comparison.compared);
    return false;
}

// Waits until the screen no longer shows `expected` at `place` (5 s at
// most): a window hidden, or covered by the page alone.
bool ScreenLacks(const RECT& place, const Picture& expected) {
    for (DWORD waited = 0; waited <= 5000; waited += 100) {
        if (!CompareWithScreen(expected, ScreenPicture(), place.left, place.top).Matches()) return true;
        Sleep(100);
    }
    return false;
}

// --- The system's own drawing of a message box ------------------------------

// Waits the time while handling the messages of this thread's windows (the
// road's own, which the system sends activation messages to).
void PumpFor(DWORD ms) {
    DWORD start = GetTickCount();
    for (DWORD waited = 0; waited < ms; waited = GetTickCount() - start) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - waited, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

// The place of a window's client area on the screen.
RECT ClientOnScreen(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return client;
}

bool Overlap(const RECT& a, const RECT& b) {
    RECT both{};
    return IntersectRect(&both, &a, &b) != FALSE;
}

// The same message box as another process shows (its text, caption and
// kind), opened by the road on a thread of its own: the system's drawing
// of that box, which nothing else can foretell (its font, its buttons).
// Closed (Cancel) when it goes.
class ReferenceBox {
public:
    ReferenceBox(std::wstring text, std::wstring caption, UINT type)
        : text_(std::move(text)), caption_(std::move(caption)), type_(type) {
        thread_ = CreateThread(nullptr, 0, &ReferenceBox::Show, this, 0, &threadId_);
        if (thread_) WaitUntil([&] { return (box_ = Find()) != nullptr; }, 10000);
    }
    ~ReferenceBox() {
        if (!thread_) return;
        // Until the box is closed the thread stays in it; a box still
        // being made gets the command once it is there.
        while (WaitForSingleObject(thread_, 100) == WAIT_TIMEOUT)
            if (HWND box = Find()) PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
        CloseHandle(thread_);
    }
    ReferenceBox(const ReferenceBox&) = delete;
    ReferenceBox& operator=(const ReferenceBox&) = delete;

    HWND Window() const { return box_; }

private:
    static DWORD CALLBACK Show(void* parameter) {
        auto* self = static_cast<ReferenceBox*>(parameter);
        MessageBoxW(nullptr, self->text_.c_str(), self->caption_.c_str(), self->type_);
        return 0;
    }

    HWND Find() const {
        struct Search {
            HWND found;
        } search{nullptr};
        EnumThreadWindows(
            threadId_,
            [](HWND window, LPARAM parameter) CALLBACK -> BOOL {
                auto* s = reinterpret_cast<Search*>(parameter);
                if (IsWindowVisible(window) && GetDlgItem(window, 0xFFFF)) s->found = window;
                return !s->found;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    std::wstring text_, caption_;
    UINT type_;
    HANDLE thread_ = nullptr;
    DWORD threadId_ = 0;
    HWND box_ = nullptr;
};

// A small window of the road's own, made the active one, so that neither
// message box compared is: an active box shows the focus on its default
// button, an inactive one does not, and both must look alike.
class ActiveElsewhere {
public:
    explicit ActiveElsewhere(const RECT& place) {
        window_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP | WS_VISIBLE, place.left,
                                  place.top, place.right - place.left, place.bottom - place.top, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        if (window_) SetForegroundWindow(window_);
    }
    ~ActiveElsewhere() {
        if (window_) DestroyWindow(window_);
    }
    ActiveElsewhere(const ActiveElsewhere&) = delete;
    ActiveElsewhere& operator=(const ActiveElsewhere&) = delete;

    bool Active() const { return window_ && GetForegroundWindow() == window_; }

private:
    HWND window_ = nullptr;
};

// A place for a window of that size in a corner of the screen that covers
// none of `avoid` (the first corner that covers the fewest of them).
RECT CornerAvoiding(int width, int height, const std::vector<RECT>& avoid) {
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const int margin = 8;
    const POINT corners[4] = {{margin, margin},
                              {screenWidth - width - margin, margin},
                              {margin, screenHeight - height - margin},
                              {screenWidth - width - margin, screenHeight - height - margin}};
    RECT best{};
    size_t fewest = avoid.size() + 1;
    for (const POINT& at : corners) {
        RECT place{at.x, at.y, at.x + width, at.y + height};
        size_t covered =
            size_t(std::count_if(avoid.begin(), avoid.end(), [&](const RECT& r) { return Overlap(place, r); }));
        if (covered < fewest) {
            fewest = covered;
            best = place;
        }
    }
    return best;
}

// Whether the screen shows another process's message box `box` as the
// system draws it: the same box opened by the road, away from it and its
// owner, both inactive; their client areas (text and buttons) must look
// alike on the screen (5 s at most). On failure the difference picture
// goes beside the pictures as <name>-difference.png.
bool ScreenShowsBox(HWND box, const std::string& folder, const std::string& name) {
    HWND owner = GetWindow(box, GW_OWNER);
    ReferenceBox reference(TextOf(GetDlgItem(box, 0xFFFF)), TextOf(box),
                           MB_OKCANCEL | MB_DEFBUTTON2 | MB_SYSTEMMODAL | MB_TASKMODAL);
    HWND own = reference.Window();
    if (!own) {
        std::printf("  (the road's own box did not open)\n");
        return false;
    }
    // Away from the box, its owner and the pointer in the screen's corner.
    std::vector<RECT> avoid{RectOf(box), RECT{0, 0, 32, 32}};
    if (owner) avoid.push_back(RectOf(owner));
    const RECT ownSize = RectOf(own);
    const RECT place = CornerAvoiding(ownSize.right - ownSize.left, ownSize.bottom - ownSize.top, avoid);
    SetWindowPos(own, nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    avoid.push_back(place);
    const RECT small = CornerAvoiding(16, 16, avoid);
    ActiveElsewhere elsewhere(small);
    if (!elsewhere.Active()) std::printf("  (the road's window did not become the active one)\n");

    ScreenComparison comparison;
    RECT shownAt{}, expectedAt{};
    for (DWORD waited = 0; waited <= 5000; waited += 100) {
        shownAt = ClientOnScreen(box);
        expectedAt = ClientOnScreen(own);
        Picture screen = ScreenPicture();
        Picture expected(expectedAt.right - expectedAt.left, expectedAt.bottom - expectedAt.top);
        for (int y = 0; y < expected.height; ++y)
            for (int x = 0; x < expected.width; ++x)
                if (screen.Contains(expectedAt.left + x, expectedAt.top + y))
                    expected.At(x, y) = screen.At(expectedAt.left + x, expectedAt.top + y);
        comparison = CompareWithScreen(expected, screen, shownAt.left, shownAt.top);
        bool sameSize =
            shownAt.right - shownAt.left == expected.width && shownAt.bottom - shownAt.top == expected.height;
        if (sameSize && comparison.Matches()) return true;
        PumpFor(100);
    }
    WriteDifference(comparison.difference, folder, name);
    std::printf("  (%d of %d pixels differ from the system's own box; the box's client area %s, the road's %s)\n",
                comparison.differing, comparison.compared, Describe(shownAt).c_str(), Describe(expectedAt).c_str());
    return false;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The settings packed into the program, read the way the program reads them.
bool ReadPackageSettings(const std::string& exe, CClientConfig& config) {
    std::string bytes = ReadFile(exe);
    auto file = std::make_shared<std::vector<uint8_t>>(bytes.begin(), bytes.end());
    return config.OpenArchiveBytes(std::shared_ptr<const uint8_t>(file, file->data()), file->size()) &&
           config.LoadIni("config/cg.txt") && config.ReadSettings();
}

// What the package's launcher makes: a button for each [link%d] of a
// button type, a web area for each of the web area's.
struct LauncherElements {
    int buttons = 0;
    int webAreas = 0;
};

LauncherElements ElementsOf(const CClientConfig& config) {
    LauncherElements elements;
    for (const LinkItem& link : config.Links()) {
        if (link.type >= LinkItem::kUrlButton && link.type <= LinkItem::kCloseButton) ++elements.buttons;
        if (link.type == LinkItem::kWebArea) ++elements.webAreas;
    }
    return elements;
}

// The launcher shows its picture first and makes its buttons and web area
// once that has painted, so a picture taken as soon as the window shows
// holds the background alone. Ready: every element is there, each button
// shown and painted (nothing of it waits for WM_PAINT). Buttons carry the
// id 200 + their type (201 … 203), web areas 150 onwards.
bool LauncherElementsReady(HWND companion, const LauncherElements& expected) {
    LauncherElements made;
    bool painted = true;
    for (HWND child = GetWindow(companion, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        int id = GetDlgCtrlID(child);
        if (id >= 150 && id < 200) ++made.webAreas;
        if (id < 201 || id > 203 || !IsWindowVisible(child)) continue;
        ++made.buttons;
        painted = painted && !GetUpdateRect(child, nullptr, FALSE);
    }
    return made.buttons == expected.buttons && made.webAreas == expected.webAreas && painted;
}

// The item texts of a combo box of another process.
std::vector<std::string> ComboItems(HWND combo) {
    std::vector<std::string> items;
    LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(i), 0);
        std::wstring text(size_t(length > 0 ? length : 0) + 1, L'\0');
        SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text.data()));
        items.push_back(Utf8(text.c_str()));
    }
    return items;
}

// The platform's request log (UTF-8, one line per request): what it saw
// since a mark.
struct PlatformLog {
    std::string path;

    size_t Mark() const { return ReadFile(path).size(); }

    std::vector<std::string> LinesSince(size_t mark) const {
        std::string text = ReadFile(path);
        std::vector<std::string> lines;
        size_t at = std::min(mark, text.size());
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) break;  // a line still being written
            lines.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        return lines;
    }

    // The first line since the mark that holds every one of `parts`,
    // waiting for it up to the time; empty when none came.
    std::string WaitForLine(size_t mark, const std::vector<std::string>& parts, DWORD timeoutMs = 10000) const {
        std::string found;
        WaitUntil(
            [&] {
                for (const std::string& line : LinesSince(mark)) {
                    bool all = true;
                    for (const std::string& part : parts) all = all && line.find(part) != std::string::npos;
                    if (all) {
                        found = line;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return found;
    }
};

std::string WindowsPath(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        std::string name = entry.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return names;
}

// The road's own game window of step 3, ended once the platform's answers
// have named the account and the server, or at `endBy` (a tick count)
// without them. The lookups run beside the window; under the virtual
// machine's emulation they take longer than any fixed wait would allow.
struct WindowToEnd {
    CGameDialog* window = nullptr;
    std::string titleBeforeNames;
    DWORD endBy = 0;
} windowToEnd;
void CALLBACK EndWindowOnceNamed(HWND, UINT, UINT_PTR id, DWORD) {
    CGameDialog* window = windowToEnd.window;
    if (!window || !window->Hwnd()) return;
    const bool named = !window->AccountName().empty() && window->TitleText() != windowToEnd.titleBeforeNames;
    if (named || int(GetTickCount() - windowToEnd.endBy) >= 0) {
        KillTimer(nullptr, id);
        window->EndDialog(IDCANCEL);
    }
}

// --- The road -----------------------------------------------------------------

struct Road {
    std::string folder, exe, platform, pictures, updateAlike, updateOtherwise;
    PlatformLog log;
    LauncherElements launcherElements;
    CClientConfig* settings = nullptr;  // the package's, for the preview's layout
    std::string titleText;              // the game window's, once the platform named the server

    Picture Decoded(const char* name) const {
        DecodedPicture decoded = DecodeMember(*settings, name);
        return decoded.result == DecodedPicture::kDecoded ? decoded.picture : Picture();
    }

    // The launcher as pack's preview draws it, as the display shows it.
    Picture LauncherOnScreen() const {
        Picture background = Decoded("config/main1.png");
        std::vector<Picture> buttons;
        LauncherLayout layout = LayOutLauncher(settings->Links(), {background.width, background.height}, [&](int link) {
            buttons.push_back(Decoded(("config/" + std::to_string(link) + "_n.png").c_str()));
            return PictureSize{buttons.back().width, buttons.back().height};
        });
        std::vector<const Picture*> pictures;
        for (const Picture& button : buttons) pictures.push_back(&button);
        return ExpectedLauncherScreen(layout, background, pictures);
    }

    // The game window at its size now, with the title the platform gave.
    Picture GameWindowOnScreen(HWND window, bool maximised, bool serverListButtonShown = false,
                               bool refreshDisabled = false) const {
        Picture logo = Decoded("config/logo.png");
        RECT r = RectOf(window);
        GameWindowLayout layout = LayOutGameWindow(*settings, {logo.width, logo.height}, r.right - r.left,
                                                   r.bottom - r.top, maximised);
        if (!titleText.empty()) layout.titleText = titleText;
        // Shown once the player has been in full screen.
        if (serverListButtonShown)
            for (GameWindowLayout::Button& button : layout.buttons)
                if (button.type == kServerListButtonType) button.visibility = GameWindowLayout::kShown;
        // As after a switch of server, until the new page has loaded.
        for (GameWindowLayout::Button& button : layout.buttons)
            button.disabled = refreshDisabled && button.type == kRefreshButtonType;
        return ExpectedGameWindowScreen(layout, Decoded("config/style.png"), logo);
    }

    // The launcher's picture is taken once the screen shows it whole.
    void LauncherPicture(HWND launcher, const char* name, const char* what) const {
        std::string base(name, std::strlen(name) - 4);
        // The pointer, left over a button by an earlier click, would show
        // that button's hover picture: off to the screen's corner.
        Check(PointerToCorner(), "the pointer is in the screen's corner");
        Check(ScreenShows(launcher, LauncherOnScreen(), pictures, base),
              "the screen shows it as pack preview draws it: the background and its " +
                  std::to_string(launcherElements.buttons) + " buttons");
        SavePicture(pictures, name, what);
    }

    bool Serve(const std::string& version, const std::string& executable) {
        HttpReply reply = HttpGetUrl(platform + "/control/serve?version=" + version + "&exe=" + executable);
        return reply.received && reply.status == 200;
    }

    void Launcher() {
        Step("1. The player starts the program: the launcher opens with the login page.");
        Process process = Start(exe, folder);
        HWND launcher = WaitForWindow(LauncherOf(exe));
        if (!Check(launcher != nullptr, "the launcher's picture window is shown")) return End(process);
        HWND companion = WaitForLauncherElements(launcher);
        Check(companion != nullptr, "its " + std::to_string(launcherElements.buttons) +
                                        " buttons and its web area are made and painted");
        Check(Utf8(TextOf(launcher)) == "星辰传说", "the window is titled \"" + Utf8(TextOf(launcher)) + "\"");
        LauncherPicture(launcher, "01-launcher.png", "the launcher; its web area asks the platform for /login");

        Step("2. The player presses the launcher's close button and is asked first.");
        if (companion) Click(GetDlgItem(companion, 203));
        HWND box = WaitForWindow(MessageBoxOf(process.id), 30000);
        if (Check(box != nullptr, "a confirmation box opens")) {
            Check(Utf8(TextOf(box)) == "Launcher", "captioned with the program's name");
            Check(PointerToCorner(), "the pointer is in the screen's corner");  // no hover on the box's buttons
            Check(ScreenShowsBox(box, pictures, "02-launcher-close"),
                  "the screen shows the box's text and buttons as the system draws them");
            SavePicture(pictures, "02-launcher-close.png", "the launcher's close confirmation");
            PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
            Sleep(500);
            Check(!Ended(process, 0), "Cancel keeps the launcher open");
        }
        PostMessageW(launcher, WM_SYSCOMMAND, SC_CLOSE, 0);
        Check(Ended(process, 10000), "the system close command ends it");
        End(process);
    }

    // The launcher's companion once all its elements are made and painted
    // (null if they are not within the time).
    HWND WaitForLauncherElements(HWND launcher) const {
        HWND companion = nullptr;
        bool ready = WaitUntil([&] {
            companion = CompanionOf(launcher);
            return companion && LauncherElementsReady(companion, launcherElements);
        }, 15000);
        return ready ? companion : nullptr;
    }

    std::string GameAddress() const { return platform + "/game/play?skey=7&from=http://www.game.localhost/login"; }

    // The game window made inside the road from the same package, so that
    // what it holds can be read: the names the platform's answers gave it.
    void NamesFromThePlatform() {
        Step("3. The game window asks the platform, with signed requests, for the account and server names.");
        CClientConfig config;
        if (!Check(ReadPackageSettings(exe, config), "the package's settings are read")) return;
        CGameDialog window(config);
        window.SetPageUrl(GameAddress());
        // Set-up asks the platform before the window shows: once both
        // answers have come (15 s at most), end it.
        windowToEnd = {&window, config.Settings().title, GetTickCount() + 15000};
        UINT_PTR timer = SetTimer(nullptr, 0, 50, &EndWindowOnceNamed);
        window.DoModal();
        KillTimer(nullptr, timer);
        windowToEnd = {};
        titleText = window.TitleText();
        std::string title = Utf8FromOem(window.TitleText());
        std::string account = Utf8FromOem(window.AccountName());
        Check(title == "星辰传说星辰一区", "title text \"" + title + "\": the title and the server name");
        Check(account == "玩家一号", "account name \"" + account + "\"");
        Check(config.Settings().skey == std::string("s7"), "skey is now the game address's server key, s7");
    }

    // Starts the program at the game address, as the launcher does once the
    // login form leads there (Wine renders no pages), and waits for the game
    // window.
    HWND StartGame(Process& process) {
        process = Start(exe, folder, GameAddress());
        return WaitForWindow(GameWindowOf(exe));
    }

    // The server list panel, opened by the server-list command.
    HWND OpenServerList(HWND window) {
        PostMessageW(window, WM_COMMAND, 193, 0);
        HWND panel = nullptr;
        WaitUntil([&] { return (panel = ServerListPanelOf(window)) != nullptr && IsWindowVisible(panel); }, 5000);
        return panel && IsWindowVisible(panel) ? panel : nullptr;
    }

    void Game() {
        NamesFromThePlatform();

        Step("4. The login leads to the game address: the launcher catches it and the game window opens.");
        std::printf("  (Wine renders no pages: the launcher starts at the game address the login form leads to)\n");
        size_t mark = log.Mark();
        Process process;
        HWND window = StartGame(process);
        if (!Check(window != nullptr, "the game window opens")) return End(process);
        RECT work{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        RECT r = RectOf(window);
        Check(EqualRect(&r, &work), "maximised over the work area " + Describe(r));
        Check(ScreenShows(window, GameWindowOnScreen(window, true), pictures, "04-game"),
              "the screen shows it as pack preview draws it: frame, title, buttons and their captions, logo");
        SavePicture(pictures, "04-game.png", "the game window: frame, title band with account and server names, buttons");

        GmChat(process, window, work, mark);
        BossKey(window);
        FullScreen(window, work);
        ServerList(window);
        Close(process, window);
    }

    void GmChat(const Process& process, HWND window, const RECT& work, size_t mark) {
        Step("5. The GM chat window: made hidden at the page the platform names, shown by the GM button's command, "
             "hidden by its own close button.");
        std::string lookup = log.WaitForLine(mark, {"type=2", "GM chat page for skey s7 (signature ok)"});
        Check(!lookup.empty(), "the platform saw the chat page request of type 2 and its signature held");
        if (!lookup.empty()) std::printf("    %s\n", lookup.c_str());
        Check(!log.WaitForLine(mark, {"GET /gm/chat ", "GM chat page"}).empty(),
              "the chat window asked for the page the platform named");
        HWND chat = TopLevelOf(process.id, L"GmChatWindow");
        if (!Check(chat != nullptr, "the game window's process has its chat window (GmChatWindow)")) return;
        Check(!IsWindowVisible(chat), "hidden until the player asks for it");
        Check(GetParent(chat) == nullptr && GetWindow(chat, GW_OWNER) == nullptr, "a top-level window of its own");

        PostMessageW(window, WM_COMMAND, 194, 0);
        Check(WaitUntil([&] { return IsWindowVisible(chat) != FALSE; }, 5000), "command 194 (the GM button's) shows it");
        RECT r = RectOf(chat);
        LONG left = (work.right - 438) / 2, top = (work.bottom - 413) / 2;
        RECT centred{left, top, left + 438, top + 413};
        Check(EqualRect(&r, &centred), "438 x 413, in the middle of the work area " + Describe(r));
        HWND close = GetDlgItem(chat, 185);
        Check(close && IsWindowVisible(close), "with its close button (command 185)");
        Check(GetDlgItem(chat, 170) != nullptr, "and its page host (black: Wine renders no page)");
        std::optional<GmChatLayout> layout = LayOutGmChat(*settings);
        if (Check(layout.has_value(), "pack preview lays the chat window out (its close button and sheet)")) {
            char title[256] = {};
            GetWindowTextA(chat, title, sizeof title);
            // No hover picture on the close button.
            Check(PointerToCorner(), "the pointer is in the screen's corner");
            Check(ScreenShows(chat, ExpectedGmChatScreen(*layout, Decoded("config/style.png"), title), pictures,
                              "05-gm-chat"),
                  "the screen shows it as pack preview draws it: band, frame, title and close button");
        }
        SavePicture(pictures, "05-gm-chat.png",
                "the GM chat window over the game: frame, title band, close button; its page area black");
        if (close) Click(close);
        Check(WaitUntil([&] { return !IsWindowVisible(chat); }, 5000), "its close button hides it again");
        Check(TopLevelOf(process.id, L"GmChatWindow") == chat, "and keeps it for the next time");
    }

    void BossKey(HWND window) {
        Step("6. Alt+D hides the game to the tray, and brings it back.");
        PressAltD();
        Check(WaitUntil([&] { return !IsWindowVisible(window); }, 5000), "Alt+D hides the window");
        Check(TrayHasIcon(window), "its icon is in the tray");
        Check(ScreenLacks(RectOf(window), GameWindowOnScreen(window, true)),
              "the screen no longer shows the game window");
        SavePicture(pictures, "06-boss-key.png", "nothing of the game on the screen");
        PressAltD();
        Check(WaitUntil([&] { return IsWindowVisible(window) != FALSE; }, 5000), "Alt+D shows it again");
        Check(WaitUntil([&] { return !TrayHasIcon(window); }, 5000), "and the tray icon goes");
    }

    void FullScreen(HWND window, const RECT& work) {
        Step("7. Full screen and back; the server-list button shows from then on.");
        HWND serverListButton = GetDlgItem(window, 193);
        Check(serverListButton && !IsWindowVisible(serverListButton), "the server-list button is not shown yet");
        // The maximised window's band, buttons and logo, at the place they had.
        const Picture maximised = GameWindowOnScreen(window, true);
        const RECT before = RectOf(window);
        PostMessageW(window, WM_COMMAND, 191, 0);
        RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        Check(WaitUntil([&] { RECT now = RectOf(window); return EqualRect(&now, &screen) != FALSE; }, 5000),
              "the page covers the screen " + Describe(screen));
        Check(ScreenLacks(before, maximised), "the screen shows no band, title button or logo over the page");
        SavePicture(pictures, "07-full-screen.png", "full screen: the page alone");
        PostMessageW(window, WM_COMMAND, 191, 0);
        Check(WaitUntil([&] { RECT now = RectOf(window); return EqualRect(&now, &work) != FALSE; }, 5000),
              "back to the maximised window");
        Check(WaitUntil([&] { return serverListButton && IsWindowVisible(serverListButton); }, 5000),
              "the server-list button shows");
    }

    void ServerList(HWND window) {
        Step("8. The server list: its button's command opens the panel, and the player switches to another server.");
        size_t mark = log.Mark();
        HWND panel = OpenServerList(window);
        if (!Check(panel != nullptr, "command 193 opens the server list panel")) return;
        Check(GetParent(panel) == window && (GetWindowLongW(panel, GWL_STYLE) & WS_CHILD),
              "a child of the game window, at " + Describe(RectOf(panel)));
        HWND current = GetDlgItem(panel, 1038);
        Check(Utf8(TextOf(current)) == "星辰一区",
              "the current server \"" + Utf8(TextOf(current)) + "\", the name the platform gave");
        HWND list = GetDlgItem(panel, 1035);
        std::vector<std::string> items = ComboItems(list);
        std::vector<std::string> sorted = items;
        std::sort(sorted.begin(), sorted.end());
        std::string shown;
        for (const std::string& item : items) shown += (shown.empty() ? "\"" : ", \"") + item + "\"";
        Check(sorted == std::vector<std::string>{"一区 星辰", "二区 银河"}, "the list holds the sample's servers: " + shown);
        {
            RECT work{};
            SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
            std::optional<ServerListPanelLayout> layout =
                LayOutServerListPanel(*settings, {0, 0, int(work.right - work.left), int(work.bottom - work.top)});
            Picture expected = GameWindowOnScreen(window, true, true);
            if (layout) AddServerListPanel(expected, *layout, Decoded("config/style.png"));
            Check(PointerToCorner(), "the pointer is in the screen's corner");  // no hover picture
            Check(layout && ScreenShows(window, expected, pictures, "08-server-list"),
                  "the screen shows it as pack preview draws it: the window, the panel's frame and switch button");
        }
        SavePicture(pictures, "08-server-list.png",
                "the server list panel under its button: current server, list, switch button, log-out link");

        const std::string second = "二区 银河";  // [server2]
        auto at = std::find(items.begin(), items.end(), second);
        int index = at == items.end() ? 1 : int(at - items.begin());
        SendMessageW(list, CB_SETCURSEL, WPARAM(index), 0);
        LRESULT chosen = SendMessageW(list, CB_GETCURSEL, 0, 0);
        std::vector<std::string> now = ComboItems(list);
        std::string chosenText = chosen >= 0 && size_t(chosen) < now.size() ? now[size_t(chosen)] : "";
        Check(chosen == index && chosenText == second,
              "item " + std::to_string(chosen) + " chosen in the list: \"" + chosenText + "\"");
        HWND refresh = GetDlgItem(window, 195);
        Check(refresh && IsWindowEnabled(refresh), "the refresh button is enabled before the switch");
        PostMessageW(panel, WM_COMMAND, MAKEWPARAM(1036, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, 1036)));
        std::string page = log.WaitForLine(mark, {"game page of server ", "(" + second + ",", "from the server list"});
        Check(!page.empty(), "the platform is asked for that server's game page");
        if (!page.empty()) std::printf("    %s\n", page.c_str());
        Check(WaitUntil([&] { return refresh && !IsWindowEnabled(refresh); }, 5000),
              "the refresh button is disabled until the new page has loaded (under Wine: for good)");
        WaitUntil([&] { return Utf8(TextOf(current)) == second; }, 5000);
        Check(Utf8(TextOf(current)) == second, "the current server reads \"" + Utf8(TextOf(current)) + "\"");
        {
            RECT work{};
            SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
            std::optional<ServerListPanelLayout> layout =
                LayOutServerListPanel(*settings, {0, 0, int(work.right - work.left), int(work.bottom - work.top)});
            // The title names the new server now, as the window's caption does.
            char caption[256] = {};
            GetWindowTextA(window, caption, sizeof caption);
            titleText = caption;
            Picture expected = GameWindowOnScreen(window, true, true, true);
            if (layout) AddServerListPanel(expected, *layout, Decoded("config/style.png"));
            Check(PointerToCorner(), "the pointer is in the screen's corner");  // no hover picture
            Check(layout && ScreenShows(window, expected, pictures, "08-server-switched"),
                  "the screen shows it as pack preview draws it: the panel still open, the refresh button disabled");
        }
        SavePicture(pictures, "08-server-switched.png", "after the switch: the panel names the new server");
        PostMessageW(window, WM_COMMAND, 193, 0);
        Check(WaitUntil([&] { return !IsWindowVisible(panel); }, 5000), "command 193 again hides the panel");
    }

    void Close(Process& process, HWND window) {
        Step("9. The player closes the game (Alt+F4): asked first, then a new instance starts.");
        PostMessageW(window, WM_CLOSE, 0, 0);
        HWND box = WaitForWindow(MessageBoxOf(process.id), 30000);
        if (Check(box != nullptr, "a confirmation box opens")) {
            Check(Utf8(TextOf(box)) == "Launcher", "captioned with the program's name");
            Check(PointerToCorner(), "the pointer is in the screen's corner");  // no hover on the box's buttons
            Check(ScreenShowsBox(box, pictures, "09-game-close"),
                  "the screen shows the box's text and buttons as the system draws them");
            SavePicture(pictures, "09-game-close.png", "the game window's close confirmation");
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
        Check(Ended(process, 15000), "OK ends this instance");
        End(process);
        HWND again = WaitForWindow(LauncherOf(exe), 30000);
        if (Check(again != nullptr, "a new instance has started and shows the launcher")) {
            Check(WaitForLauncherElements(again) != nullptr, "with its buttons and web area");
            LauncherPicture(again, "09-restarted.png", "the new instance's launcher");
            CloseAndWait(again);
        }
    }

    void LogOut() {
        Step("10. Log-out, in a run of its own: the server list's [注销] starts the program again at the log-out "
             "address.");
        size_t mark = log.Mark();
        Process process;
        HWND window = StartGame(process);
        if (!Check(window != nullptr, "the game window opens at the game address")) return End(process);
        HWND panel = OpenServerList(window);
        if (!Check(panel != nullptr, "command 193 opens the server list panel")) return End(process);
        HWND link = GetDlgItem(panel, 1037);
        Check(Utf8(TextOf(link)) == "[注销]", "its log-out link reads \"" + Utf8(TextOf(link)) + "\"");
        DWORD ended = process.id;
        PostMessageW(panel, WM_COMMAND, MAKEWPARAM(1037, STN_CLICKED), reinterpret_cast<LPARAM>(link));
        Check(Ended(process, 15000), "the click ends the game window and its process, without asking");
        End(process);
        HWND launcher = WaitForWindow(LauncherOf(exe), 30000);
        Check(launcher != nullptr && ProcessOf(launcher) != ended, "a new instance has started and shows the launcher");
        std::string visit = log.WaitForLine(mark, {"GET /login?logout=1 ", "after a log-out"});
        Check(!visit.empty(), "its web area asks the platform for the log-out address");
        if (!visit.empty()) std::printf("    %s\n", visit.c_str());
        if (launcher) {
            Check(WaitForLauncherElements(launcher) != nullptr, "with its buttons and web area");
            LauncherPicture(launcher, "10-logged-out.png", "the new instance's launcher, at the log-out address");
            CloseAndWait(launcher);
        }
    }

    void Update() {
        Step("11. The platform publishes version 2.0, signed like this one: the program replaces itself.");
        Check(Serve("2.0", updateAlike), "the update server now offers 2.0");
        Process process = Start(exe, folder);
        Check(Ended(process, 60000), "the running version hands over to the batch file and ends");
        End(process);
        std::string expected = ReadFile(WindowsPath(updateAlike));
        HWND launcher = WaitForWindow(LauncherOf(exe), 30000);
        Check(launcher != nullptr, "the new version starts under the old name");
        Check(!expected.empty() && ReadFile(exe) == expected, "Launcher.exe now holds the new version");
        // (The batch file goes too: it starts the new version with "start",
        // so the command interpreter has ended and let go of it.)
        Check(WaitUntil([&] { return GetFileAttributesA((folder + "\\Launcher_back_up.exe").c_str()) ==
                                     INVALID_FILE_ATTRIBUTES; }, 10000),
              "and its start has removed the old version");
        if (launcher) {
            Check(WaitForLauncherElements(launcher) != nullptr, "with its buttons and web area");
            LauncherPicture(launcher, "11-updated.png", "the updated program's launcher");
            CloseAndWait(launcher);
        }

        Step("12. A version 3.0 signed by another certificate is refused.");
        Check(Serve("3.0", updateOtherwise), "the update server now offers 3.0 from another signer");
        size_t mark = log.Mark();
        process = Start(exe, folder);
        HWND still = WaitForWindow(LauncherOf(exe), 30000);
        // The download's file is made before its request goes out, so once
        // the platform has served the executable, the folder holds the
        // download until the signer check refuses and deletes it.
        Check(!log.WaitForLine(mark, {"GET /update/Launcher.exe ", "bytes)"}, 60000).empty(),
              "the program downloads the 3.0");
        Check(WaitUntil([&] { return FilesIn(folder) == std::vector<std::string>{"Launcher.exe"}; }, 60000),
              "the refused download is deleted (and this start removed the last batch file)");
        Check(still != nullptr && !Ended(process, 0), "the program keeps running");
        Check(ReadFile(exe) == expected, "Launcher.exe is still the version 2.0 it was");
        if (still) PostMessageW(still, WM_SYSCOMMAND, SC_CLOSE, 0);
        Ended(process, 10000);
        End(process);
        Serve("1.0", "");
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) {
        std::fprintf(stderr, "usage: road <player folder> <platform address> <pictures folder> <platform log> "
                             "<update signed alike> <update signed otherwise>\n");
        return 2;
    }
    OleInitialize(nullptr);  // the game window made inside the road hosts the browser control
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    Road road{argv[1], std::string(argv[1]) + "\\Launcher.exe", argv[2], argv[3], argv[5], argv[6], {argv[4]}, {}, nullptr, {}};
    CClientConfig settings;
    if (!ReadPackageSettings(road.exe, settings)) {
        std::printf("road: FAILED: the package's settings cannot be read\n");
        return 1;
    }
    road.launcherElements = ElementsOf(settings);
    road.settings = &settings;
    road.Launcher();
    road.Game();
    road.LogOut();
    road.Update();
    Gdiplus::GdiplusShutdown(token);
    OleUninitialize();
    std::printf("\nroad: %s\n", failures == 0 ? "every step went as it should" : "some steps FAILED");
    return failures == 0 ? 0 : 1;
}
