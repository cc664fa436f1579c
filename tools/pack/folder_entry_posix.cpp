/*
 * Resolves folder entries on Unix to what they finally are and where they finally lie. LookAtEntry
 * builds on the canonical path that FinalFolderPath gives, and LiesInside can then compare two
 * such paths.
 */
#include "folder_entry.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

fs::path FinalFolderPath(const fs::path& folder) { return fs::canonical(folder); }

FolderEntry LookAtEntry(const fs::path& folder, const fs::path& folderFinal, const fs::path& name) {
    const fs::path path = folder / name;
    FolderEntry entry;
    std::error_code error;
    fs::file_status own = fs::symlink_status(path, error);
    entry.isLink = fs::is_symlink(own);
    if (!entry.isLink) {
        entry.target = folderFinal / name;
        entry.kind = fs::is_directory(own) ? FolderEntry::kFolder
                     : fs::is_regular_file(own) ? FolderEntry::kFile
                                                : FolderEntry::kOther;
        return entry;
    }
    // canonical needs the whole chain to exist, so a dangling link or a loop of links fails here
    // and becomes kNowhere.
    entry.target = fs::canonical(path, error);
    if (error) {
        entry.kind = FolderEntry::kNowhere;
        entry.target.clear();
        entry.linkText = fs::read_symlink(path, error).u8string();
        return entry;
    }
    fs::file_status target = fs::status(entry.target, error);
    entry.kind = fs::is_directory(target) ? FolderEntry::kFolder
                 : fs::is_regular_file(target) ? FolderEntry::kFile
                                               : FolderEntry::kOther;
    return entry;
}

// Whole path parts are compared, so /a/bc does not lie inside /a/b, while a folder lies inside
// itself.
bool LiesInside(const fs::path& path, const fs::path& folder) {
    auto [f, p] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return f == folder.end();
}
