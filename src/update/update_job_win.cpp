#include "update/update_job_win.h"

#include <cstdio>

#include <wininet.h>

#include "platform/handles.h"
#include "platform/http_get_win.h"
#include "platform/signature_win.h"
#include "platform/worker_thread_win.h"

namespace {

std::string CurrentDirectory() {
    char directory[MAX_PATH] = {};
    DWORD length = GetCurrentDirectoryA(sizeof directory, directory);
    return length > 0 && length < sizeof directory ? std::string(directory, length) : std::string();
}

std::string OwnPath() {
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    return length > 0 && length < sizeof path ? std::string(path, length) : std::string();
}

// Windows file names ignore letter case.
bool SameFolder(const std::string& a, const std::string& b) {
    return !a.empty() && CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, a.c_str(), int(a.size()), b.c_str(),
                                        int(b.size())) == CSTR_EQUAL;
}

// The start of a file: the version's first line is all that matters.
std::string ReadFileStart(const std::string& path, bool& opened) {
    UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    opened = bool(file);
    char start[128] = {};
    DWORD read = 0;
    if (opened && !ReadFile(file.Get(), start, sizeof start, &read, nullptr)) read = 0;
    return std::string(start, read);
}

bool WriteBatch(const std::string& path, const std::string& text) {
    // Text mode: every line ends in a carriage return and a line feed.
    FILE* file = std::fopen(path.c_str(), "w+");
    if (!file) return false;
    bool written = std::fputs(text.c_str(), file) >= 0;
    written = std::fclose(file) == 0 && written;
    if (!written) std::remove(path.c_str());
    return written;
}

bool StartHidden(const std::string& batchPath) {
    std::string commandLine = "\"" + batchPath + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, IDLE_PRIORITY_CLASS, nullptr, nullptr,
                        &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

}  // namespace

UpdateJob::UpdateJob(HWND reportWindow, const char* currentVersion, const char* server, int port,
                     const char* versionUrl, const char* exeUrl)
    : versionUrl(versionUrl ? versionUrl : ""),
      exeUrl(exeUrl ? exeUrl : ""),
      server(server ? server : ""),
      currentVersion(currentVersion ? currentVersion : ""),
      port(port),
      workingDirectory(CurrentDirectory()),
      reportWindow(reportWindow) {}

bool StartUpdateThread(UpdateJob* job) { return StartWorkerThread(&UpdateThreadProc, job); }

unsigned __stdcall UpdateThreadProc(void* parameter) {
    auto* job = static_cast<UpdateJob*>(parameter);
    if (!job) return 0;
    UpdateStatus status = RunUpdate(*job, GetTickCount());
    PostMessageA(job->reportWindow, status, reinterpret_cast<WPARAM>(job), 0);
    delete job;  // the address in the message only names the job
    return 0;
}

UpdateStatus RunUpdate(const UpdateJob& job, unsigned long tick) {
    if (job.workingDirectory.empty()) return kUpdateVersionUnavailable;

    std::string versionAddress = BuildServerUrl(job.server, job.port, job.versionUrl);
    std::string versionPath = DownloadPath(job.workingDirectory, tick, versionAddress).value_or("");
    HttpDownload versionFile;
    versionFile.SetTarget(versionAddress, versionPath, kMostVersionFileBytes);
    if (!versionFile.Download()) return kUpdateVersionUnavailable;

    bool opened = false;
    std::string text = ReadFileStart(versionPath, opened);
    std::remove(versionPath.c_str());
    if (!opened) return kUpdateVersionUnreadable;
    if (!IsNewer(ParseVersion(FirstLine(text)), ParseVersion(job.currentVersion))) return kUpdateNotNewer;

    std::string exeAddress = BuildServerUrl(job.server, job.port, job.exeUrl);
    std::string exePath = DownloadPath(job.workingDirectory, tick, exeAddress).value_or("");
    HttpDownload executable;
    executable.SetTarget(exeAddress, exePath, kMostExecutableBytes);
    if (!executable.Download()) return kUpdateExecutableRefused;
    return HandOver(exePath);
}

namespace {
// While the file is marked, the system deletes it when its last handle
// closes, also when the process ends in the middle of the transfer.
bool MarkForDeletion(HANDLE file, bool deleteOnClose) {
    FILE_DISPOSITION_INFO disposition{deleteOnClose ? TRUE : FALSE};
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}
}  // namespace

bool HttpDownload::Download() {
    if (done_) return true;
    if (url_.empty() || localPath_.empty()) return false;  // nothing to fetch, or a path too long

    UniqueFile file(CreateFileA(localPath_.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    if (!MarkForDeletion(file.Get(), true)) {
        file.Reset();
        DeleteFileA(localPath_.c_str());
        return false;
    }
    bool written = true;
    HttpOptions options;
    options.flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_EXISTING_CONNECT | INTERNET_FLAG_TRANSFER_BINARY;
    options.timeoutMs = kDownloadTimeoutMs;
    options.maxBody = mostBytes_;
    HttpReply reply = HttpGetUrl(url_, options, [&](const char* bytes, size_t size) {
        DWORD wrote = 0;
        written = WriteFile(file.Get(), bytes, DWORD(size), &wrote, nullptr) && wrote == size;
        return written;  // a full disk stops the transfer
    });
    written = written && reply.received && reply.complete && reply.status >= 200 && reply.status < 300;
    // A whole download is kept; anything else goes with the handle.
    if (!written || !MarkForDeletion(file.Get(), false)) return false;
    done_ = true;
    return true;
}

namespace {
// The folder of a path in its long form without a trailing backslash, so
// that "C:\GAMES~1" and "C:\Games\" compare alike.
std::string NormalFolderOf(const std::string& path) {
    std::string folder = FolderOf(path);
    char longForm[MAX_PATH] = {};
    DWORD length = GetLongPathNameA(folder.c_str(), longForm, sizeof longForm);
    if (length > 0 && length < sizeof longForm) folder.assign(longForm, length);
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return folder;
}
}  // namespace

bool AcceptDownload(const std::string& downloadPath, const std::string& ownPath) {
    // The batch renames the download into the executable's place: both
    // must lie in the same folder, or the new version would land beside the
    // old one and the player's shortcut would point at nothing.
    if (SameFolder(NormalFolderOf(downloadPath), NormalFolderOf(ownPath)) &&
        SignedBySameCertificate(downloadPath, ownPath))
        return true;
    DeleteFileA(downloadPath.c_str());
    return false;
}

UpdateStatus HandOver(const std::string& downloadPath) {
    std::string ownPath = OwnPath();
    if (!AcceptDownload(downloadPath, ownPath)) return kUpdateExecutableRefused;

    // The download lies in the working directory the job was made in.
    std::string batchPath = FolderOf(downloadPath) + "\\" + kBatchName;
    if (!WriteBatch(batchPath, HandOverBatch(ownPath, downloadPath))) return kUpdateBatchNotWritten;
    if (!StartHidden(batchPath)) {
        // Nothing would start the new version: keep running the old one.
        std::remove(batchPath.c_str());
        return kUpdateBatchNotWritten;
    }
    // End here, from this thread, with the windows still open: no static
    // destructor may run while the interface thread still uses the objects.
    TerminateProcess(GetCurrentProcess(), 0);
    return kUpdateBatchNotWritten;  // not reached
}
