/*
 * Finds, mends, reads and writes .lnk files through the shell's link object: its IPersistFile side
 * loads and saves the file, its IShellLinkW side holds target, working folder and icon. Search and
 * creation derive the working folder with the same helper, so a repaired shortcut matches a new
 * one. ResolveLinkTarget opens no ComScope, so its calling thread must have COM initialized
 * already.
 */
#include "app/desktop_link_win.h"

#include <windows.h>
#include <shlobj.h>

#include <cwchar>
#include <string>

#include "app/shortcut_name.h"
#include "platform/com_ptr.h"
#include "platform/com_scope.h"
#include "platform/text.h"

namespace {

class FindHandle {
public:
    explicit FindHandle(HANDLE h) : h_(h) {}
    ~FindHandle() {
        // FindFirstFileW reports failure as INVALID_HANDLE_VALUE, not null, and then there is
        // nothing to close.
        if (h_ != INVALID_HANDLE_VALUE) FindClose(h_);
    }
    HANDLE Get() const { return h_; }

private:
    HANDLE h_;
};

constexpr int kMostEntriesSearched = 1000;

// The folder a shortcut to `target` starts it in: the target's own.
std::wstring WorkingFolderFor(const wchar_t* target) {
    std::wstring folder = target;
    // "C:\Games\a.exe" gives "C:\Games" and "C:\a.exe" gives "C:", mended below; a target without
    // a backslash gives an empty folder, which callers take as none to set.
    folder.resize(folder.rfind(L'\\') == std::wstring::npos ? 0 : folder.rfind(L'\\'));
    if (folder.size() == 2 && folder[1] == L':') folder += L'\\';  // a drive's root: "C:" alone is its current folder
    return folder;
}

// A shortcut made before shortcuts named their working folder starts the
// program wherever the shell likes, and there it cannot update: it gets
// the program's own folder.
void RepairWorkingFolder(IShellLinkW& link, IPersistFile& file, const wchar_t* linkFile, const wchar_t* target) {
    std::wstring folder = WorkingFolderFor(target);
    wchar_t working[MAX_PATH] = {};
    // A folder that already matches ends here, so the file is rewritten only when it changes.
    if (folder.empty() || FAILED(link.GetWorkingDirectory(working, MAX_PATH)) || folder == working) return;
    if (SUCCEEDED(link.SetWorkingDirectory(folder.c_str()))) file.Save(linkFile, TRUE);
}

}  // namespace

bool ResolveLinkTarget(const wchar_t* linkFile, wchar_t* target, size_t targetSize) {
    ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.PutVoid())))
        return false;
    ComPtr<IPersistFile> file = link.As<IPersistFile>(IID_IPersistFile);
    if (!file) return false;
    HRESULT result = file->Load(linkFile, STGM_READ);
    if (SUCCEEDED(result)) {
        WIN32_FIND_DATAW found{};
        // S_FALSE counts as success, so true can come with an empty target.
        result = link->GetPath(target, int(targetSize), &found, 0);
    }
    return SUCCEEDED(result);
}

bool FindDesktopLink(const wchar_t* executable, const wchar_t* desktop) {
    if (!executable || !desktop) return false;
    ComScope com;
    std::wstring folder = std::wstring(desktop) + L"\\";
    WIN32_FIND_DATAW entry{};
    FindHandle search(FindFirstFileW((folder + L"*.lnk").c_str(), &entry));
    if (search.Get() == INVALID_HANDLE_VALUE) return false;
    int examined = 0;
    do {
        std::wstring linkFile = folder + entry.cFileName;
        ComPtr<IShellLinkW> link;
        if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.PutVoid())))
            return false;
        ComPtr<IPersistFile> file = link.As<IPersistFile>(IID_IPersistFile);
        // In a do-while, continue jumps to the condition: an unreadable link still counts as
        // examined and the search moves on.
        if (!file || FAILED(file->Load(linkFile.c_str(), STGM_READ))) continue;
        wchar_t target[MAX_PATH] = {};
        WIN32_FIND_DATAW found{};
        // GetPath answers S_FALSE with an empty path for a link to nothing.
        if (SUCCEEDED(link->GetPath(target, MAX_PATH, &found, 0)) && std::wcscmp(target, executable) == 0) {
            RepairWorkingFolder(*link.Get(), *file.Get(), linkFile.c_str(), executable);
            return true;
        }
    } while (++examined < kMostEntriesSearched && FindNextFileW(search.Get(), &entry));
    return false;
}

void CreateDesktopLink(const wchar_t* target, const wchar_t* linkFile, const wchar_t* icon) {
    // Declared before the link so that it is destroyed after it: COM objects must be released
    // before COM closes.
    ComScope com;
    if (!com.Ok()) return;
    ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.PutVoid())))
        return;
    link->SetPath(target);
    std::wstring folder = WorkingFolderFor(target);
    if (!folder.empty()) link->SetWorkingDirectory(folder.c_str());
    if (icon) link->SetIconLocation(icon, 0);
    // Nothing reaches the disk until this save, so all properties are set before it.
    if (ComPtr<IPersistFile> file = link.As<IPersistFile>(IID_IPersistFile)) file->Save(linkFile, FALSE);
}

std::wstring DesktopLinkPath(const wchar_t* desktop, const char* title) {
    std::wstring wideTitle = WideFromAnsi(title);
    // Both character types hold UTF-16 units on Windows, so copying unit by unit keeps surrogate
    // pairs whole.
    std::u16string name = ShortcutFileName(std::u16string(wideTitle.begin(), wideTitle.end()));
    return std::wstring(desktop) + L"\\" + std::wstring(name.begin(), name.end()) + L".lnk";
}
