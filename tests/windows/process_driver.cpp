/*
 * Starts a program as a child process and follows it from outside by polling its visible top-level
 * windows and its process handle. The waiting methods work in slices of 50 ms and give up when the
 * time runs out; those that look for a window also stop when the process ends. Each look at the
 * windows also updates the flag that tells whether one was ever shown, so waiting for the exit
 * keeps looking too. The file helpers prepare and inspect the folders such a program runs in.
 */
#include "process_driver.h"

#include <shlwapi.h>

#include <fstream>
#include <iterator>
#include <vector>

std::wstring PackagePath(const wchar_t* name) { return PackagesFolder() + L"\\" + name; }

namespace {
// Empties the folder depth first, because RemoveDirectoryW removes only an empty one. If the
// folder does not exist the search fails and the last call has nothing to remove.
void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = entry.cFileName;
            // Following these two would lead back into this folder or up into its parent. In a
            // do-while, `continue` still runs the condition, so the search moves on to the next
            // entry.
            if (name == L"." || name == L"..") continue;
            std::wstring path = folder + L"\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}
}  // namespace

std::wstring MakeScratchFolder(const wchar_t* name) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // GetTempPathW ends its path with a backslash, so none is added here.
    std::wstring folder = std::wstring(temp) + L"client-tests\\" + name;
    RemoveTree(folder);
    // CreateDirectoryW makes one level at a time, so the common parent comes first. It fails when
    // the parent is already there, which does not matter.
    CreateDirectoryW((std::wstring(temp) + L"client-tests").c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

std::vector<std::wstring> FilesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    // A folder that cannot be searched gives an empty list, the same as an empty folder.
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return names;
}

std::string ReadWholeFile(const std::wstring& path) {
    // The wide call: test folders may be named in any script.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes;
    char piece[65536];
    // At the end of the file ReadFile succeeds with zero bytes, so the loop has to test the count
    // as well as the result.
    DWORD read = 0;
    while (ReadFile(file, piece, sizeof piece, &read, nullptr) && read > 0) bytes.append(piece, read);
    CloseHandle(file);
    return bytes;
}

// True for a folder as well as for a file.
bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void TouchFile(const std::wstring& path) {
    // CREATE_ALWAYS empties an existing file, so the content is the same eight bytes either way.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, "leftover", 8, &written, nullptr);
        CloseHandle(file);
    }
}

MessageBoxSeen ReadMessageBox(HWND window) {
    MessageBoxSeen box;
    box.window = window;
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    box.caption = text;
    // Cleared so that the caption is not taken for the text if the next call leaves the buffer
    // alone.
    text[0] = L'\0';
    GetDlgItemTextW(window, 0xFFFF, text, 1024);
    box.text = text;
    return box;
}

ChildProcess::ChildProcess(const std::wstring& exe, const std::wstring& directory, const std::wstring& arguments) {
    std::wstring commandLine = L"\"" + exe + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    // CreateProcessW may write into its command line, so it gets a buffer of its own with a
    // closing zero. For C:\a b\x.exe and -q the line is "C:\a b\x.exe" -q; the quotes keep the
    // blank in the path from splitting it.
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(L'\0');
    // The program and whatever it starts in turn (a batch file, a new
    // instance) write nowhere: under Wine they would otherwise hold the test
    // runner's output open after the test has ended.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE nowhere = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                 OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nowhere;
    PROCESS_INFORMATION info{};
    BOOL started = CreateProcessW(exe.c_str(), buffer.data(), nullptr, nullptr, TRUE, 0, nullptr, directory.c_str(),
                                  &startup, &info);
    // Read before CloseHandle below, which could replace the error.
    startError_ = started ? 0 : GetLastError();
    // The child has inherited a handle of its own, so this one is no longer needed.
    if (nowhere != INVALID_HANDLE_VALUE) CloseHandle(nowhere);
    if (started) {
        CloseHandle(info.hThread);
        process_ = info.hProcess;
        processId_ = info.dwProcessId;
    }
}

// A program still running is ended with exit code 99. TerminateProcess only begins the end, so the
// wait gives it up to five seconds to be gone before the next test.
ChildProcess::~ChildProcess() {
    if (!process_) return;
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_, 99);
        WaitForSingleObject(process_, 5000);
    }
    CloseHandle(process_);
}

std::optional<MessageBoxSeen> ChildProcess::WaitForMessageBox(DWORD timeoutMs) {
    // A message box is the dialog with the static text 0xFFFF.
    HWND window = WaitForWindow([](HWND w) { return GetDlgItem(w, 0xFFFF) != nullptr; }, timeoutMs);
    if (!window) return std::nullopt;
    Sleep(100);  // let the box finish laying out its text
    return ReadMessageBox(window);
}

// Posted rather than sent, so the caller does not wait for the other process to handle the press.
void ChildProcess::PressOk(const MessageBoxSeen& box) { PostMessageW(box.window, WM_COMMAND, IDOK, 0); }
void ChildProcess::PressCancel(const MessageBoxSeen& box) { PostMessageW(box.window, WM_COMMAND, IDCANCEL, 0); }

std::vector<HWND> ChildProcess::VisibleWindows() {
    struct Search {
        DWORD processId;
        std::vector<HWND> found;
    } search{processId_, {}};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == s->processId && IsWindowVisible(window)) s->found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    // Set once and never cleared, so a window that has since closed still counts.
    if (!search.found.empty()) showedWindow_ = true;
    return search.found;
}

// Looks before it waits, so even a time-out of 0 gets one look. The wait on the process doubles as
// the pause between two looks.
HWND ChildProcess::WaitForWindow(const std::function<bool(HWND)>& match, DWORD timeoutMs) {
    for (DWORD waited = 0;; waited += 50) {
        for (HWND window : VisibleWindows())
            if (match(window)) return window;
        if (waited >= timeoutMs || WaitForSingleObject(process_, 50) == WAIT_OBJECT_0) return nullptr;
    }
}

std::optional<DWORD> ChildProcess::WaitForExit(DWORD timeoutMs) {
    // The time is counted in whole slices: 120 ms makes three of them, 150 ms in all.
    for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
        VisibleWindows();  // remembers whether one showed
        if (WaitForSingleObject(process_, 50) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(process_, &code);
            return code;
        }
    }
    return std::nullopt;
}
