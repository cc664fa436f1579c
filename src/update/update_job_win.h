#pragma once
// The self-update: a worker thread asks the update server for its version,
// downloads a newer executable into the working directory and hands over
// to it through a batch file; every other outcome is posted as a status to
// the report window.
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/handles.h"
#include "update/hand_over_gate.h"
#include "update/update_rules.h"

struct UpdateJob {
    // Reads the working directory and the program's path; everything is
    // filled before the thread starts.
    UpdateJob(HWND reportWindow, const char* currentVersion, const char* server, int port, const char* versionUrl,
              const char* exeUrl);

    std::string versionUrl;
    std::string exeUrl;
    std::string server;
    std::string currentVersion;
    // The running program's game key: a download packaged for another game is refused.
    std::string gkey;
    int port;
    std::string workingDirectory;  // UTF-8; empty when it could not be read
    std::string executablePath;    // UTF-8: the running program, which a hand-over replaces
    HWND reportWindow;
    // Closed by the application once the player has reached the game; no
    // gate: the hand-over is always allowed.
    std::shared_ptr<HandOverGate> gate;
    // Runs on the update thread between the download and its checks (tests
    // end the process there).
    std::function<void()> beforeChecks;
};

// Runs UpdateThreadProc(job) on a new thread, which deletes the job when it
// has posted its status; false when no thread could be made.
bool StartUpdateThread(UpdateJob* job);
unsigned __stdcall UpdateThreadProc(void* job);

// The whole check on the calling thread, with `tick` naming the downloads.
// Returns the status to report; a successful hand-over never returns.
UpdateStatus RunUpdate(const UpdateJob& job, unsigned long tick);

// The executable download ends this long after it began, whatever the server does.
inline constexpr unsigned long kExecutableDownloadDeadlineMs = 5 * 60 * 1000;
// And the version text's, which is one short line.
inline constexpr unsigned long kVersionDownloadDeadlineMs = 30 * 1000;

// The downloaded version text, read through the download's own handle: the
// status the check ends with (kUpdateVersionUnreadable when it cannot be
// read, kUpdateNotNewer), or nothing when the server's version is newer.
std::optional<UpdateStatus> CheckVersionFile(HANDLE file, const std::string& currentVersion);

// One download of one address into one file (UTF-8 path), of at most
// `mostBytes`. A failed download (a stalled, cut or refused transfer, a
// body beyond the bound, a file that cannot be written) leaves no file
// behind. A download that is kept open stays marked for deletion after it
// succeeded: until its taker clears the mark, nothing of it outlives the
// process, whenever that ends.
class HttpDownload {
public:
    void SetTarget(const std::string& url, const std::string& localPath, size_t mostBytes, bool keepOpen = false,
                   unsigned long deadlineMs = 0) {
        url_ = url;
        localPath_ = localPath;
        mostBytes_ = mostBytes;
        keepOpen_ = keepOpen;
        deadlineMs_ = deadlineMs;
    }
    bool Download();
    // The open, still marked file of a kept download (readable, shared for
    // reading only: nobody renames or replaces it while it is held).
    UniqueFile TakeFile() { return std::move(file_); }

private:
    std::string url_;
    std::string localPath_;
    size_t mostBytes_ = 0;
    bool keepOpen_ = false;
    unsigned long deadlineMs_ = 0;
    bool done_ = false;
    UniqueFile file_;
};

// False for a download the running program must not hand over to: not
// validly signed by the certificate that signed `ownPath` (an unsigned
// program accepts nothing), or not in the executable's own folder (the
// working directory was another one: the batch would leave the new version
// beside, not in place of, the old one). A refused download is deleted.
// With `download` given, the signature is read through that handle.
bool AcceptDownload(const std::string& downloadPath, const std::string& ownPath, HANDLE download = nullptr);

// Checks the kept download (signature, the machine it was built for, the
// game key, packaged version newer than `currentVersion`, the gate), writes
// "Launcher_update.bat" beside it (in the working directory), starts it
// hidden and ends the process. Returns only on failure, with the download
// deleted: 10011 when it is refused, 10013 when the batch cannot be
// written or started.
// Once the gate is closed (the player in the game, or the program ending),
// a download that passed the checks is staged instead (kUpdateStaged).
UpdateStatus HandOver(const std::string& downloadPath, UniqueFile download, const UpdateJob& job);

// Keeps a checked download, still marked, under kStagedName beside it.
UpdateStatus Stage(const std::string& downloadPath, UniqueFile download);

// At start, before any window: the staged download, if there is one in the
// working directory, checked again (signer, machine, game, version) and
// handed over; a refused one is deleted. Returns only when there was none
// (kUpdateNotNewer) or it was refused (its status).
UpdateStatus HandOverStaged(const UpdateJob& job);
