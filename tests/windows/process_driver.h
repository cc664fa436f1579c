#pragma once
// Driving a real Windows program from outside: start it, find its windows,
// read and press its message boxes, wait for its end.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The folder of the test packages, from the command line.
const std::wstring& PackagesFolder();
std::wstring PackagePath(const wchar_t* name);

// A fresh, empty folder under the temporary folder.
std::wstring MakeScratchFolder(const wchar_t* name);
bool FileExists(const std::wstring& path);
void TouchFile(const std::wstring& path);
// The names in a folder (not "." and ".."), in the order the system lists them.
std::vector<std::wstring> FilesIn(const std::wstring& folder);
// A file's whole content; empty when it cannot be read.
std::string ReadWholeFile(const std::wstring& path);
// An ASCII path or text as bytes (the test folders' names are ASCII).
inline std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

struct MessageBoxSeen {
    HWND window = nullptr;
    std::wstring caption;
    std::wstring text;
};
// The caption and text of the message box `window`.
MessageBoxSeen ReadMessageBox(HWND window);

class ChildProcess {
public:
    // Starts `exe` with `arguments` in `directory`.
    ChildProcess(const std::wstring& exe, const std::wstring& directory, const std::wstring& arguments = L"");
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return process_ != nullptr; }
    DWORD StartError() const { return startError_; }  // CreateProcess's error when not started
    // The first message box the process shows, or nothing when the
    // process ends or the time runs out first.
    std::optional<MessageBoxSeen> WaitForMessageBox(DWORD timeoutMs = 30000);
    // Presses the OK or the Cancel button of a message box.
    static void PressOk(const MessageBoxSeen& box);
    static void PressCancel(const MessageBoxSeen& box);
    // The process's visible top-level windows.
    std::vector<HWND> VisibleWindows();
    // The first visible top-level window that `match` accepts, or null when
    // the process ends or the time runs out first.
    HWND WaitForWindow(const std::function<bool(HWND)>& match, DWORD timeoutMs = 30000);
    DWORD Id() const { return processId_; }
    bool Running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }
    // The exit code, or nothing if it still runs after the time.
    std::optional<DWORD> WaitForExit(DWORD timeoutMs = 30000);
    // Whether the process ever showed a top-level window while it ran.
    bool ShowedAWindow() const { return showedWindow_; }

private:
    HANDLE process_ = nullptr;
    DWORD processId_ = 0;
    DWORD startError_ = 0;
    bool showedWindow_ = false;
};
