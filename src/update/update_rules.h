#pragma once
// The decisions of the self-update, free of the system: where the update
// server's files are, which version is newer, where downloads go, and what
// the hand-over batch file says.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The statuses the update thread reports to the launcher (as message numbers).
enum UpdateStatus : unsigned {
    kUpdateNotNewer = 0,             // posted as WM_NULL
    kUpdateVersionUnavailable = 10009,
    kUpdateVersionUnreadable = 10010,
    kUpdateExecutableRefused = 10011,  // not downloaded, or it failed the hand-over's checks
    kUpdateBatchNotWritten = 10013,
    // Checked and kept under kStagedName: the game window was open (or the
    // player had closed the launcher); the next start hands over to it.
    kUpdateStaged = 10014,
};

// The names a hand-over leaves in the working directory; the next start removes them.
inline constexpr char kBackupName[] = "Launcher_back_up.exe";
inline constexpr char kBatchName[] = "Launcher_update.bat";
// The backup while it is being copied (renamed to kBackupName once whole).
inline constexpr char kBackupPartName[] = "Launcher_back_up.part";
// The download once the batch has taken it (nobody else holds it then).
inline constexpr char kTakenDownloadName[] = "Launcher_update.new";
// Written by the batch as its last step, just before it starts the program:
// the hand-over is over, completed or given up.
inline constexpr char kHandOverEndName[] = "Launcher_update.end";
// A download checked while a hand-over could not happen (the player in the
// game, or the program ending), kept beside the executable for the next
// start, which checks it again and hands over before any window shows.
inline constexpr char kStagedName[] = "Launcher_staged.exe";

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

// How often the batch tries to put the download in place, a second apart,
// before it gives up and starts the old version again.
inline constexpr int kHandOverTries = 10;
// A batch file younger than this without the end mark beside it may still
// be running (its tries take about kHandOverTries seconds): a start then
// leaves every file of the hand-over alone.
inline constexpr uint64_t kHandOverMostMs = 60 * 1000;

// The hand-over batch file, each line ended by "\n" (the shell writes
// "\r\n"). It either completes or leaves the old version in place, and
// every step is checked by looking at the files (the interpreters differ in
// the exit statuses of renames and moves); only the backup's copy is also
// checked by its exit status, which both set alike, so that a copy cut
// short never becomes the backup. A state diagram, by the files in the
// folder (E the executable, B the backup, D the download, N the download
// taken under kTakenDownloadName):
//
//   E old, D ──copy E to B.part, rename to B──▶ E old, B, D
//        │ (E held: the copy still works)           │
//        │                                  rename D to N (fails while D is held)
//        │                                          ▼
//        │                                   E old, B, N ──move N over E──▶ E new, B
//        │                                          │ (fails while E is held;        │
//        │                                          │  E gone but N still there:     │
//        │                                          │  B renamed back to E)          │
//        ▼                                          ▼                                ▼
//   a second later, again; after kHandOverTries: the end mark, start E (old)   end mark, start E (new)
//
// E exists under its name in every state, so a batch ended after any line
// (a power cut, the interpreter killed) leaves a runnable program; the
// next start removes B, N, D, B.part and the batch (see PlanLeftovers).
// Every path is quoted, with backslashes doubled (as the hand-over always
// wrote them) and "%" doubled, which the interpreter would otherwise read as
// the start of a variable. UTF-8 text; the shell writes it in the
// interpreter's (OEM) code page.
std::string HandOverBatch(const std::string& ownPath, const std::string& downloadPath);

// Windows file names compare without regard to (ASCII) letter case.
bool SameFileName(const std::string& a, const std::string& b);
// One of the fixed names above: a program of that name could not hand over.
// (The staged download is none of them: it waits for a later start.)
bool IsHandOverName(const std::string& name);
// A file name the program may name its downloads after and later remove
// by: ASCII letters, digits, ".", "_" and "-", starting with a letter. A
// name like ".exe" or "1.dll" would make every "<digits>.exe" or
// "<digits>1.dll" of the folder count as a download of the program's own.
bool IsPlainDownloadName(const std::string& name);
// `name` is a download of the program's own naming: 1 to 10 decimal digits
// (the tick count), then `downloadName` (the exeUrl's file name, a plain
// one: with any other, no file counts as a download of the program's).
bool IsOwnDownloadName(const std::string& name, const std::string& downloadName);

// The time since a file was last written, both times in the system's 100 ns
// units. A file written up to kHandOverMostMs ahead of the clock (clocks
// set a little apart) counts as just written; one further ahead (a clock
// set back by hours) counts as long written, so that it never stands for
// a hand-over still under way.
uint64_t AgeMs(uint64_t now, uint64_t written);

// A file in the working folder at start, with the time since it was last written.
struct FolderEntry {
    std::string name;
    uint64_t ageMs = 0;
};

// What a start does with what earlier hand-overs left in its working folder.
struct LeftoverPlan {
    // A batch may still be running (another instance started during its
    // wait): nothing is touched, and this run makes no update attempt.
    bool handOverUnderWay = false;
    // A hand-over ran since the last clean start (the batch or its end mark
    // is there): this run makes no update attempt, so that no two runs in a
    // row hand over without one that got through.
    bool skipUpdate = false;
    // The running program is the backup itself and the program's name is
    // free: the backup is put back under the exeUrl's file name (and so
    // not removed).
    std::optional<std::string> restoreAs;
    // Removed: only the fixed names above and the program's own downloads.
    std::vector<std::string> remove;
};

// `ownName` is the running executable's file name, `downloadName` the
// exeUrl's file name (empty: no download counts as the program's own).
LeftoverPlan PlanLeftovers(const std::vector<FolderEntry>& entries, const std::string& ownName,
                           const std::string& downloadName);

// The first line of a version text as the deployer wrote it: a UTF-8
// byte-order mark dropped, UTF-16 (with its mark) read as such, blank
// lines before the version skipped.
std::string VersionLine(const std::string& text);

// The version a downloaded executable was packaged with: its appended
// archive's settings, read the way the program reads its own. Nothing when
// the file carries no readable package.
std::optional<std::string> PackagedVersion(std::shared_ptr<const uint8_t> file, size_t size);

// The settings of a downloaded executable that decide whether this client
// may run it: its packaged version and game key.
struct PackagedIdentity {
    std::string version;
    std::string gkey;
};
std::optional<PackagedIdentity> PackagedSettings(std::shared_ptr<const uint8_t> file, size_t size);
