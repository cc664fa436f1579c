/*
 * Finds, reads and writes Windows shortcut files through the shell's COM link objects.
 * FindDesktopLink walks a folder's ".lnk" files and passes them to ResolveLinkTarget, which relies
 * on its caller to have COM initialised on the thread. DesktopLinkPath only builds a path;
 * CreateDesktopLink does the writing.
 */
#include "app/desktop_link_win.h"

#include <windows.h>
#include <shlobj.h>

#include <cstring>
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
        // FindFirstFileA reports failure as INVALID_HANDLE_VALUE, not null, and a search handle is
        // closed with FindClose, not CloseHandle.
        if (h_ != INVALID_HANDLE_VALUE) FindClose(h_);
    }
    HANDLE Get() const { return h_; }

private:
    HANDLE h_;
};

// Counts links examined, not matches: after the 1000th the loop ends before FindNextFileA is asked
// for another.
constexpr int kMostEntriesSearched = 1000;

}  // namespace

bool ResolveLinkTarget(const char* linkFile, char* target, size_t targetSize) {
    ComPtr<IShellLinkA> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.PutVoid())))
        return false;
    ComPtr<IPersistFile> file = link.As<IPersistFile>(IID_IPersistFile);
    if (!file) return false;
    HRESULT result = file->Load(WideFromAnsi(linkFile).c_str(), STGM_READ);
    if (SUCCEEDED(result)) {
        WIN32_FIND_DATAA found{};
        result = link->GetPath(target, int(targetSize), &found, 0);
    }
    return SUCCEEDED(result);
}

bool FindDesktopLink(const char* executable, const char* desktop) {
    if (!executable || !desktop) return false;
    // Outlives the link objects that ResolveLinkTarget makes and releases within the loop.
    ComScope com;
    std::string folder = std::string(desktop) + "\\";
    WIN32_FIND_DATAA entry{};
    FindHandle search(FindFirstFileA((folder + "*.lnk").c_str(), &entry));
    if (search.Get() == INVALID_HANDLE_VALUE) return false;
    int examined = 0;
    do {
        char target[MAX_PATH] = {};
        // GetPath answers S_FALSE with an empty path for a link to nothing.
        if (ResolveLinkTarget((folder + entry.cFileName).c_str(), target, sizeof target) &&
            std::strcmp(target, executable) == 0)
            return true;
    } while (++examined < kMostEntriesSearched && FindNextFileA(search.Get(), &entry));
    return false;
}

void CreateDesktopLink(const char* target, const wchar_t* linkFile, const char* icon) {
    ComScope com;
    if (!com.Ok()) return;
    // Declared after the COM scope, so it is released before COM closes.
    ComPtr<IShellLinkA> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.PutVoid())))
        return;
    link->SetPath(target);
    if (icon) link->SetIconLocation(icon, 0);
    // FALSE writes the file without making it the link object's current file.
    if (ComPtr<IPersistFile> file = link.As<IPersistFile>(IID_IPersistFile)) file->Save(linkFile, FALSE);
}

void CreateDesktopLink(const char* target, const char* linkFile, const char* icon) {
    CreateDesktopLink(target, WideFromAnsi(linkFile).c_str(), icon);
}

std::wstring DesktopLinkPath(const char* desktop, const char* title) {
    std::wstring wideTitle = WideFromAnsi(title);
    // wchar_t is 16 bits wide on Windows, so the units copy one to one, surrogate pairs included.
    std::u16string name = ShortcutFileName(std::u16string(wideTitle.begin(), wideTitle.end()));
    return WideFromAnsi(desktop) + L"\\" + std::wstring(name.begin(), name.end()) + L".lnk";
}
