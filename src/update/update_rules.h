#pragma once
// The decisions of the self-update, free of the system: where the update
// server's files are, which version is newer, where downloads go, and what
// the hand-over batch file says.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The statuses the update thread reports to the launcher (as message numbers).
enum UpdateStatus : unsigned {
    kUpdateNotNewer = 0,             // posted as WM_NULL
    kUpdateVersionUnavailable = 10009,
    kUpdateVersionUnreadable = 10010,
    kUpdateExecutableRefused = 10011,  // not downloaded, or it failed the hand-over's checks
    kUpdateBatchNotWritten = 10013,
};

// The names a hand-over leaves in the working directory; the next start removes them.
inline constexpr char kBackupName[] = "Launcher_back_up.exe";
inline constexpr char kBatchName[] = "Launcher_update.bat";

// "http://" (unless the server already starts with it, in any case), the
// server, ":", the port, the path. Empty for an empty server.
std::string BuildServerUrl(const std::string& server, int port, const std::string& path);

// The text after the last slash or backslash; the whole text without one.
std::string UrlFileName(const std::string& url);

struct Version {
    int major = 0;
    int minor = 0;
};
// "major.minor": pieces split at dots (empty pieces skipped), each read as
// atoi reads; further pieces ignored, missing ones 0.
Version ParseVersion(const std::string& text);
bool IsNewer(const Version& server, const Version& current);

// The first line of a version file: at most 126 characters, cut at the
// first carriage return or line feed.
std::string FirstLine(const std::string& text);

// Bounds of the two downloads: a version file is one short line and the
// program about a megabyte; a body far larger than that is not what was
// asked for and fails the download.
inline constexpr size_t kMostVersionFileBytes = 64 * 1024;
inline constexpr size_t kMostExecutableBytes = 64 * 1024 * 1024;
// Each connect, send and receive of a download waits at most this long, so a
// stalled server ends the check (and its half-written file) in seconds.
inline constexpr unsigned long kDownloadTimeoutMs = 20000;

// Longest path the downloads may have (MAX_PATH without its zero), in
// UTF-16 units, as the system counts them.
inline constexpr size_t kMostPathLength = 259;

// Paths are UTF-8 here: the shell reads them with the wide calls, so no
// character is lost to the ANSI code page, and a backslash byte is always a
// backslash, never the second half of a double-byte character.

// The UTF-16 length of a UTF-8 text.
size_t Utf16Length(const std::string& utf8);

// Working directory + "\" + tick count + the URL's file name; nothing when
// that would be longer than kMostPathLength.
std::optional<std::string> DownloadPath(const std::string& workingDirectory, unsigned long tick,
                                        const std::string& url);

// The part of a path after its last backslash.
std::string FileNameOf(const std::string& path);
// The folder of a path: everything before its last backslash.
std::string FolderOf(const std::string& path);

// The four lines of the hand-over batch file, each ended by "\n" (the file
// is written in text mode): wait a second, rename the running executable to
// the backup name, rename the download to the executable's name, start it
// (through "start", so the interpreter ends and closes the batch file).
// Every backslash of lines 2 to 4 is doubled, and every "%" too: the
// command interpreter would otherwise read it as the start of a variable.
// UTF-8 text; the shell writes it in the interpreter's (OEM) code page.
std::string HandOverBatch(const std::string& ownPath, const std::string& downloadPath);

// The version a downloaded executable was packaged with: its appended
// archive's settings, read the way the program reads its own. Nothing when
// the file carries no readable package.
std::optional<std::string> PackagedVersion(std::shared_ptr<const uint8_t> file, size_t size);
