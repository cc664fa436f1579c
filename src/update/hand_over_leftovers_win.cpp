#include "update/hand_over_leftovers_win.h"

#include <windows.h>

#include <utility>
#include <vector>

#include "platform/handles.h"
#include "platform/start_program_win.h"
#include "platform/text.h"

namespace {

std::wstring CurrentDirectory() {
    wchar_t directory[MAX_PATH] = {};
    DWORD length = GetCurrentDirectoryW(MAX_PATH, directory);
    return length > 0 && length < MAX_PATH ? std::wstring(directory, length) : std::wstring();
}

uint64_t Ticks(const FILETIME& time) { return uint64_t(time.dwHighDateTime) << 32 | time.dwLowDateTime; }

std::vector<FolderEntry> FilesIn(const std::wstring& folder) {
    std::vector<FolderEntry> entries;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return entries;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        entries.push_back({Utf8FromWide(found.cFileName), AgeMs(Ticks(now), Ticks(found.ftLastWriteTime))});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return entries;
}

std::wstring WithoutTrailingBackslash(std::wstring folder) {
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    return folder;
}

// The folder in its long form without a trailing backslash, so that
// "C:\GAMES~1" and "C:\Games\" compare alike.
std::wstring LongFolder(std::wstring folder) {
    wchar_t longForm[MAX_PATH] = {};
    DWORD length = GetLongPathNameW(folder.c_str(), longForm, MAX_PATH);
    if (length > 0 && length < MAX_PATH) folder.assign(longForm, length);
    return WithoutTrailingBackslash(std::move(folder));
}

bool SameName(const std::wstring& a, const std::wstring& b) {
    return !a.empty() && CompareStringW(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, a.c_str(), int(a.size()), b.c_str(),
                                        int(b.size())) == CSTR_EQUAL;
}

bool SameFolder(const std::wstring& a, const std::wstring& b) {
    // Alike as they are (a start from the program's own folder, the usual
    // case): the same folder, without the long forms, which the system
    // finds by reading every folder on the way.
    if (SameName(WithoutTrailingBackslash(a), WithoutTrailingBackslash(b))) return true;
    return SameName(LongFolder(a), LongFolder(b));
}

// A read-only backup (the old executable's attributes) loses that first.
bool Remove(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    return DeleteFileW(path.c_str()) != FALSE;
}

}  // namespace

LeftoverPlan CleanHandOverLeftovers(const std::string& exeUrl) {
    // An unreadable directory would make the names relative to the drive's root.
    std::wstring folder = CurrentDirectory();
    if (folder.empty()) return {};
    std::wstring own = OwnExecutablePath();
    std::string ownName = Utf8FromWide(own.substr(own.rfind(L'\\') + 1));
    // Downloads land only beside the executable (anything else is refused
    // before it is fetched): a start from another folder has none of the
    // program's there, only files that happen to look alike.
    std::string downloadName = UrlFileName(exeUrl);
    if (!downloadName.empty() && !SameFolder(folder, own.substr(0, own.rfind(L'\\')))) downloadName.clear();
    LeftoverPlan plan = PlanLeftovers(FilesIn(folder), ownName, downloadName);
    if (plan.handOverUnderWay) return plan;
    auto pathOf = [&](const std::string& name) { return folder + L"\\" + WideFromUtf8(name.c_str()); };
    if (plan.restoreAs) {
        std::wstring backup = pathOf(kBackupName), target = pathOf(*plan.restoreAs);
        // The running backup itself cannot move: it is copied.
        bool runningBackup = SameFileName(ownName, kBackupName);
        if (runningBackup ? CopyFileW(backup.c_str(), target.c_str(), TRUE) : MoveFileW(backup.c_str(), target.c_str()))
            SetFileAttributesW(target.c_str(), GetFileAttributesW(target.c_str()) & ~FILE_ATTRIBUTE_READONLY);
    }
    for (const std::string& name : plan.remove) {
        // The batch's interpreter may still be closing it after its last
        // line: a moment's grace.
        bool isBatch = SameFileName(name, kBatchName);
        for (int tries = 0; !Remove(pathOf(name)) && isBatch && tries < 20; ++tries) Sleep(100);
    }
    return plan;
}
