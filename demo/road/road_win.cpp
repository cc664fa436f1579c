// The road of one run, driven from outside the way a player goes it: the
// launcher, the login that leads to the game page, the game window with the
// names the platform gave it, the boss key, full screen, the confirmed close
// that starts a new instance, and the self-update. Prints each step and
// saves a picture of each window the player meets.
//
//   road.exe <player folder> <platform address> <pictures folder>
//            <update signed alike> <update signed otherwise>
//
// The folder holds the packaged Launcher.exe; the two updates are Unix
// paths the platform serves (the road reads them through Wine's Z: drive).
// Ends with 0 when every step went as it should.
#include <windows.h>
#include <gdiplus.h>
#include <shellapi.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "config/client_config.h"
#include "game/game_dialog_win.h"
#include "platform/http_get_win.h"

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
            [](HWND window, LPARAM parameter) -> BOOL {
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

WindowTest GameWindowOf(const std::string& image) {
    return [image](HWND window) {
        return GetDlgItem(window, 170) && lstrcmpiA(ImageOf(ProcessOf(window)).c_str(), image.c_str()) == 0;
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
        [](HWND window, LPARAM parameter) -> BOOL {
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

std::string Utf8(const std::wstring& text) {
    int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(length > 0 ? length - 1 : 0), '\0');
    if (length > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes.data(), length, nullptr, nullptr);
    return bytes;
}

void Click(HWND button) {
    PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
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
void Picture(const std::string& folder, const char* name, const char* what) {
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

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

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

CGameDialog* windowToEnd = nullptr;
void CALLBACK EndWindow(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (windowToEnd && windowToEnd->Hwnd()) windowToEnd->EndDialog(IDCANCEL);
}

// --- The road -----------------------------------------------------------------

struct Road {
    std::string folder, exe, platform, pictures, updateAlike, updateOtherwise;

    bool Serve(const std::string& version, const std::string& executable) {
        HttpReply reply = HttpGetUrl(platform + "/control/serve?version=" + version + "&exe=" + executable);
        return reply.received && reply.status == 200;
    }

    void Launcher() {
        Step("1. The player starts the program: the launcher opens with the login page.");
        Process process = Start(exe, folder);
        HWND launcher = WaitForWindow(LauncherOf(exe));
        if (!Check(launcher != nullptr, "the launcher's picture window is shown")) return End(process);
        HWND companion = nullptr;
        WaitUntil([&] { return (companion = CompanionOf(launcher)) != nullptr; }, 10000);
        Check(companion && GetDlgItem(companion, 203), "its buttons and its web area are made");
        Check(Utf8(TextOf(launcher)) == "星辰传说", "the window is titled \"" + Utf8(TextOf(launcher)) + "\"");
        Picture(pictures, "1-launcher.png", "the launcher; its web area asks the platform for /login");

        Step("2. The player presses the launcher's close button and is asked first.");
        if (companion) Click(GetDlgItem(companion, 203));
        HWND box = WaitForWindow(MessageBoxOf(process.id), 10000);
        if (Check(box != nullptr, "a confirmation box opens")) {
            Check(Utf8(TextOf(box)) == "Launcher", "captioned with the program's name");
            Picture(pictures, "2-launcher-close.png", "the launcher's close confirmation");
            PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
            Sleep(500);
            Check(!Ended(process, 0), "Cancel keeps the launcher open");
        }
        PostMessageW(launcher, WM_SYSCOMMAND, SC_CLOSE, 0);
        Check(Ended(process, 10000), "the system close command ends it");
        End(process);
    }

    std::string GameAddress() const { return platform + "/game/play?skey=7&from=http://www.game.localhost/login"; }

    // The game window made inside the road from the same package, so that
    // what it holds can be read: the names the platform's answers gave it.
    void NamesFromThePlatform() {
        Step("3. The game window asks the platform, with signed requests, for the account and server names.");
        std::string bytes = ReadFile(exe);
        auto file = std::make_shared<std::vector<uint8_t>>(bytes.begin(), bytes.end());
        CClientConfig config;
        if (!Check(config.OpenArchiveBytes(std::shared_ptr<const uint8_t>(file, file->data()), file->size()) &&
                       config.LoadIni("config/cg.txt") && config.ReadSettings(),
                   "the package's settings are read"))
            return;
        CGameDialog window(config);
        window.SetPageUrl(GameAddress());
        // Set-up asks the platform before the window shows: once it runs, end it.
        windowToEnd = &window;
        UINT_PTR timer = SetTimer(nullptr, 0, 300, &EndWindow);
        window.DoModal();
        KillTimer(nullptr, timer);
        windowToEnd = nullptr;
        std::string title = Utf8FromOem(window.TitleText());
        std::string account = Utf8FromOem(window.AccountName());
        Check(title == "星辰传说星辰一区", "title text \"" + title + "\": the title and the server name");
        Check(account == "玩家一号", "account name \"" + account + "\"");
        Check(config.Settings().skey == std::string("s7"), "skey is now the game address's server key, s7");
    }

    void Game() {
        NamesFromThePlatform();

        Step("4. The login leads to the game address: the launcher catches it and the game window opens.");
        std::string game = GameAddress();
        std::printf("  (Wine renders no pages: the launcher starts at the game address the login form leads to)\n");
        Process process = Start(exe, folder, game);
        HWND window = WaitForWindow(GameWindowOf(exe));
        if (!Check(window != nullptr, "the game window opens")) return End(process);
        RECT work{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        RECT r = RectOf(window);
        Check(EqualRect(&r, &work), "maximised over the work area " + Describe(r));
        Picture(pictures, "4-game.png", "the game window: frame, title band with account and server names, buttons");

        Step("5. Alt+D hides the game to the tray, and brings it back.");
        PressAltD();
        Check(WaitUntil([&] { return !IsWindowVisible(window); }, 5000), "Alt+D hides the window");
        Check(TrayHasIcon(window), "its icon is in the tray");
        Picture(pictures, "5-boss-key.png", "nothing of the game on the screen");
        PressAltD();
        Check(WaitUntil([&] { return IsWindowVisible(window) != FALSE; }, 5000), "Alt+D shows it again");
        Check(WaitUntil([&] { return !TrayHasIcon(window); }, 5000), "and the tray icon goes");

        Step("6. Full screen and back.");
        PostMessageW(window, WM_COMMAND, 191, 0);
        RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        Check(WaitUntil([&] { RECT now = RectOf(window); return EqualRect(&now, &screen) != FALSE; }, 5000),
              "the page covers the screen " + Describe(screen));
        Picture(pictures, "6-full-screen.png", "full screen: the page alone");
        PostMessageW(window, WM_COMMAND, 191, 0);
        Check(WaitUntil([&] { RECT now = RectOf(window); return EqualRect(&now, &work) != FALSE; }, 5000),
              "back to the maximised window");

        Step("7. The player closes the game (Alt+F4): asked first, then a new instance starts.");
        PostMessageW(window, WM_CLOSE, 0, 0);
        HWND box = WaitForWindow(MessageBoxOf(process.id), 10000);
        if (Check(box != nullptr, "a confirmation box opens")) {
            Check(Utf8(TextOf(box)) == "Launcher", "captioned with the program's name");
            Picture(pictures, "7-game-close.png", "the game window's close confirmation");
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
        Check(Ended(process, 15000), "OK ends this instance");
        End(process);
        HWND again = WaitForWindow(LauncherOf(exe), 30000);
        if (Check(again != nullptr, "a new instance has started and shows the launcher")) {
            Picture(pictures, "8-restarted.png", "the new instance's launcher");
            CloseAndWait(again);
        }
    }

    void Update() {
        Step("9. The platform publishes version 2.0, signed like this one: the program replaces itself.");
        Check(Serve("2.0", updateAlike), "the update server now offers 2.0");
        Process process = Start(exe, folder);
        Check(Ended(process, 60000), "the running version hands over to the batch file and ends");
        End(process);
        std::string expected = ReadFile(WindowsPath(updateAlike));
        HWND launcher = WaitForWindow(LauncherOf(exe), 30000);
        Check(launcher != nullptr, "the new version starts under the old name");
        Check(!expected.empty() && ReadFile(exe) == expected, "Launcher.exe now holds the new version");
        // (The batch file goes at a later start: the command interpreter
        // still holds it while it waits for the program it started.)
        Check(WaitUntil([&] { return GetFileAttributesA((folder + "\\Launcher_back_up.exe").c_str()) ==
                                     INVALID_FILE_ATTRIBUTES; }, 10000),
              "and its start has removed the old version");
        if (launcher) {
            Picture(pictures, "9-updated.png", "the updated program's launcher");
            CloseAndWait(launcher);
        }

        Step("10. A version 3.0 signed by another certificate is refused.");
        Check(Serve("3.0", updateOtherwise), "the update server now offers 3.0 from another signer");
        process = Start(exe, folder);
        HWND still = WaitForWindow(LauncherOf(exe), 30000);
        Sleep(3000);  // the check, the download and the refusal
        Check(still != nullptr && !Ended(process, 0), "the program keeps running");
        Check(FilesIn(folder) == std::vector<std::string>{"Launcher.exe"},
              "the refused download is deleted (and this start removed the last batch file)");
        Check(ReadFile(exe) == expected, "Launcher.exe is still the version 2.0 it was");
        if (still) PostMessageW(still, WM_SYSCOMMAND, SC_CLOSE, 0);
        Ended(process, 10000);
        End(process);
        Serve("1.0", "");
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: road <player folder> <platform address> <pictures folder> "
                             "<update signed alike> <update signed otherwise>\n");
        return 2;
    }
    OleInitialize(nullptr);  // the game window made inside the road hosts the browser control
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    Road road{argv[1], std::string(argv[1]) + "\\Launcher.exe", argv[2], argv[3], argv[4], argv[5]};
    road.Launcher();
    road.Game();
    road.Update();
    Gdiplus::GdiplusShutdown(token);
    OleUninitialize();
    std::printf("\nroad: %s\n", failures == 0 ? "every step went as it should" : "some steps FAILED");
    return failures == 0 ? 0 : 1;
}
