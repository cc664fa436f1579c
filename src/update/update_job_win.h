#pragma once
// The self-update: a worker thread asks the update server for its version,
// downloads a newer executable into the working directory and hands over
// to it through a batch file; every other outcome is posted as a status to
// the report window.
#include <windows.h>

#include <string>

#include "update/update_rules.h"

struct UpdateJob {
    // Reads the working directory; everything is filled before the thread starts.
    UpdateJob(HWND reportWindow, const char* currentVersion, const char* server, int port, const char* versionUrl,
              const char* exeUrl);

    std::string versionUrl;
    std::string exeUrl;
    std::string server;
    std::string currentVersion;
    int port;
    std::string workingDirectory;  // empty when it could not be read
    HWND reportWindow;
};

// Runs UpdateThreadProc(job) on a new thread, which deletes the job when it
// has posted its status; false when no thread could be made.
bool StartUpdateThread(UpdateJob* job);
unsigned __stdcall UpdateThreadProc(void* job);

// The whole check on the calling thread, with `tick` naming the downloads.
// Returns the status to report; a successful hand-over never returns.
UpdateStatus RunUpdate(const UpdateJob& job, unsigned long tick);

// One download of one address into one file, of at most `mostBytes`. A
// failed download (a stalled, cut or refused transfer, a body beyond the
// bound, a file that cannot be written) leaves no file behind.
class HttpDownload {
public:
    void SetTarget(const std::string& url, const std::string& localPath, size_t mostBytes) {
        url_ = url;
        localPath_ = localPath;
        mostBytes_ = mostBytes;
    }
    bool Download();

private:
    std::string url_;
    std::string localPath_;
    size_t mostBytes_ = 0;
    bool done_ = false;
};

// False for a download the running program must not hand over to: not
// validly signed by the certificate that signed `ownPath` (an unsigned
// program accepts nothing), or not in the executable's own folder (the
// working directory was another one: the batch would leave the new version
// beside, not in place of, the old one). A refused download is deleted.
bool AcceptDownload(const std::string& downloadPath, const std::string& ownPath);

// Checks the download, writes "Launcher_update.bat" beside it (in the
// working directory), starts it hidden and ends the process. Returns only
// on failure.
UpdateStatus HandOver(const std::string& downloadPath);
