#pragma once
// What an entry of a deployment folder is, with links seen through as the
// system makes them: symbolic links on Unix; on Windows symbolic links,
// junctions and what else the file system redirects (the standard
// library's Windows build sees none of them, and walks into a junction as
// into a folder). Reading the facts never follows a link further than to
// its final target.
#include <filesystem>
#include <string>

struct FolderEntry {
    enum Kind { kFile, kFolder, kOther, kNowhere };
    Kind kind = kOther;       // of the entry, or of its final target
    bool isLink = false;      // the entry leads elsewhere
    std::filesystem::path target;  // where it finally lies (absolute); kNowhere: empty
    std::string linkText;     // kNowhere: what the link names, when the system tells
};

// The final path of a folder, links and all resolved: the root of a walk.
std::filesystem::path FinalFolderPath(const std::filesystem::path& folder);

// The entry `name` of the folder `folder`, whose final path is `folderFinal`.
FolderEntry LookAtEntry(const std::filesystem::path& folder, const std::filesystem::path& folderFinal,
                        const std::filesystem::path& name);

// Whether a final path lies inside (or is) a final folder path, as the
// system compares names (letter case counts on Unix only).
bool LiesInside(const std::filesystem::path& path, const std::filesystem::path& folder);
