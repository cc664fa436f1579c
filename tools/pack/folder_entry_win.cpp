#include "folder_entry.h"

#include <windows.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// Where a path finally lies, every link on the way resolved; empty when it
// leads nowhere. "\\?\C:\x" becomes "C:\x", "\\?\UNC\host\x" "\\host\x".
fs::path FinalPath(const fs::path& path) {
    UniqueHandle file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        file.release();
        return {};
    }
    std::vector<wchar_t> text(MAX_PATH);
    for (;;) {
        DWORD length = GetFinalPathNameByHandleW(file.get(), text.data(), DWORD(text.size()), FILE_NAME_NORMALIZED);
        if (length == 0) return {};
        if (length < text.size()) {
            std::wstring final(text.data(), length);
            if (final.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + final.substr(8);
            if (final.rfind(L"\\\\?\\", 0) == 0) return final.substr(4);
            return final;
        }
        text.resize(length + 1);
    }
}

bool SameName(const fs::path& a, const fs::path& b) {
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

}  // namespace

fs::path FinalFolderPath(const fs::path& folder) {
    fs::path final = FinalPath(fs::absolute(folder));
    if (final.empty()) throw std::runtime_error("the folder " + folder.u8string() + " cannot be opened");
    return final;
}

FolderEntry LookAtEntry(const fs::path& folder, const fs::path& folderFinal, const fs::path& name) {
    const fs::path path = folder / name;
    FolderEntry entry;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Listed in its folder, yet nothing there: a link to what is not there.
        entry.isLink = true;
        entry.kind = FolderEntry::kNowhere;
        return entry;
    }
    // A link or junction leads to a final path other than its own. Its
    // reparse-point mark alone says too much (a cloud drive's files carry
    // it and are plain files) and too little (Wine shows a Unix link to a
    // file as a plain file): only a reparse point that cannot be opened to
    // see where it leads counts as a link by its mark.
    entry.target = FinalPath(path);
    const bool reparsePoint = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (entry.target.empty()) {
        if (reparsePoint) {
            entry.isLink = true;
            entry.kind = FolderEntry::kNowhere;
            return entry;
        }
        entry.target = folderFinal / name;  // held open by another program: read it as it is
    }
    entry.isLink = !SameName(entry.target, folderFinal / name);
    entry.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FolderEntry::kFolder
                 : (attributes & FILE_ATTRIBUTE_DEVICE)  ? FolderEntry::kOther
                                                         : FolderEntry::kFile;
    return entry;
}

bool LiesInside(const fs::path& path, const fs::path& folder) {
    auto f = folder.begin(), p = path.begin();
    for (; f != folder.end(); ++f, ++p) {
        if (f->empty() && std::next(f) == folder.end()) return true;  // "C:\x\" ends in an empty part
        if (p == path.end() || !SameName(*f, *p)) return false;
    }
    return true;
}
