#include "update/update_job_win.h"

#include <cstdio>
#include <optional>
#include <vector>

#include <wininet.h>

#include "config/pe_image.h"
#include "platform/http_get_win.h"
#include "platform/start_program_win.h"
#include "platform/signature_win.h"
#include "platform/text.h"
#include "platform/worker_thread_win.h"

// Paths are read with the wide calls and handled as UTF-8: a folder named
// in characters outside the ANSI code page keeps them, and no split or
// doubling ever cuts a double-byte character in two.

namespace {

std::wstring Wide(const std::string& utf8) { return WideFromUtf8(utf8.c_str()); }

std::string CurrentDirectory() {
    wchar_t directory[MAX_PATH] = {};
    DWORD length = GetCurrentDirectoryW(MAX_PATH, directory);
    return length > 0 && length < MAX_PATH ? Utf8FromWide(std::wstring(directory, length)) : std::string();
}

bool Exists(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// Windows file names ignore letter case.
bool SameFolder(const std::string& a, const std::string& b) {
    std::wstring wideA = Wide(a), wideB = Wide(b);
    return !wideA.empty() && CompareStringW(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, wideA.c_str(), int(wideA.size()),
                                            wideB.c_str(), int(wideB.size())) == CSTR_EQUAL;
}

// The folder of a path in its long form without a trailing backslash, so
// that "C:\GAMES~1" and "C:\Games\" compare alike.
std::string NormalFolderOf(const std::string& path) {
    std::wstring folder = Wide(FolderOf(path));
    wchar_t longForm[MAX_PATH] = {};
    DWORD length = GetLongPathNameW(folder.c_str(), longForm, MAX_PATH);
    if (length > 0 && length < MAX_PATH) folder.assign(longForm, length);
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    return Utf8FromWide(folder);
}

// The batch text in the interpreter's code page, or nothing when a path
// holds a character that code page cannot write.
std::optional<std::string> BatchBytes(const std::string& ownPath, const std::string& downloadPath) {
    return OemFromWideExactly(Wide(HandOverBatch(ownPath, downloadPath)));
}

// Why a hand-over to a download at `downloadPath` could not work, decided
// before anything is downloaded; nothing when it could.
std::optional<UpdateStatus> HandOverImpossible(const std::string& ownPath, const std::string& downloadPath) {
    if (ownPath.empty()) return kUpdateExecutableRefused;
    // The batch renames the download into the executable's place: both
    // must lie in the same folder, or the new version would land beside
    // the old one and the player's shortcut would point at nothing.
    if (!SameFolder(NormalFolderOf(downloadPath), NormalFolderOf(ownPath))) return kUpdateExecutableRefused;
    // A program under one of the hand-over's own names would be replaced
    // by, or restored over, itself.
    if (IsHandOverName(FileNameOf(ownPath))) return kUpdateExecutableRefused;
    // A file of an earlier hand-over that the start could not remove (held
    // by another program) would be taken for this one's: the batch would
    // keep a stale backup or move a stale download into place.
    // A batch there may be running right now (another instance of the
    // program handed over while this one ran): rewriting it would change
    // the lines its interpreter is about to read.
    for (const char* name : {kBatchName, kBackupName, kBackupPartName, kTakenDownloadName, kHandOverEndName})
        if (Exists(FolderOf(ownPath) + "\\" + name)) return kUpdateExecutableRefused;
    if (!BatchBytes(ownPath, downloadPath)) return kUpdateExecutableRefused;
    return std::nullopt;
}

// The start of a file: the version's first line is all that matters (after
// a mark, blank lines, or in UTF-16 it lies further in).
// The first kilobyte of the file behind an open handle; nothing when it
// cannot be read.
std::optional<std::string> ReadStart(HANDLE file) {
    char start[1024] = {};
    DWORD read = 0;
    LARGE_INTEGER origin{};
    if (!SetFilePointerEx(file, origin, nullptr, FILE_BEGIN) || !ReadFile(file, start, sizeof start, &read, nullptr))
        return std::nullopt;
    return std::string(start, read);
}

// The whole file behind an open handle, from its start.
std::optional<std::vector<uint8_t>> ReadWhole(HANDLE file) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || size.QuadPart > LONGLONG(kMostExecutableBytes)) return std::nullopt;
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return std::nullopt;
    std::vector<uint8_t> bytes(size_t(size.QuadPart));
    DWORD read = 0;
    if (!bytes.empty() && (!ReadFile(file, bytes.data(), DWORD(bytes.size()), &read, nullptr) || read != bytes.size()))
        return std::nullopt;
    return bytes;
}

// The machine this program was built for: a download for another one would
// not start (an x86_64 program on a 32-bit system), and nothing would bring
// the player's program back.
constexpr uint16_t kOwnMachine =
#ifdef _WIN64
    0x8664;
#else
    0x14C;
#endif

// Only an executable this client can run, of this game, packaged with a
// newer version than the running one: anything else would hand over,
// start, and download the same again, or replace one game's client with
// another's (a deployer may sign several games with one certificate).
bool IsRunnableNewerPackage(HANDLE file, const UpdateJob& job) {
    std::optional<std::vector<uint8_t>> bytes = ReadWhole(file);
    if (!bytes || ExecutableMachine(bytes->data(), bytes->size()) != kOwnMachine) return false;
    size_t size = bytes->size();
    auto shared = std::make_shared<std::vector<uint8_t>>(std::move(*bytes));
    std::optional<PackagedIdentity> packaged = PackagedSettings({shared, shared->data()}, size);
    return packaged && packaged->gkey == job.gkey &&
           IsNewer(ParseVersion(packaged->version), ParseVersion(job.currentVersion));
}

bool WriteBatch(const std::string& path, const std::string& oemText) {
    // Created new, never opened over one that is there: a batch another
    // instance started between the check above and now is left alone.
    UniqueFile file(CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
    if (!file) return false;
    // Every line ends in a carriage return and a line feed, as the interpreter reads them.
    std::string text;
    for (char c : oemText) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    DWORD wrote = 0;
    bool written = WriteFile(file.Get(), text.data(), DWORD(text.size()), &wrote, nullptr) && wrote == text.size();
    written = CloseHandle(file.Release()) && written;
    if (!written) DeleteFileW(Wide(path).c_str());
    return written;
}

// The command interpreter batch files run in: COMSPEC names it, as the
// system itself starts a batch file.
std::wstring Interpreter() {
    wchar_t named[MAX_PATH] = {};
    DWORD length = GetEnvironmentVariableW(L"COMSPEC", named, MAX_PATH);
    if (length > 0 && length < MAX_PATH) return std::wstring(named, length);
    wchar_t system[MAX_PATH] = {};
    length = GetSystemDirectoryW(system, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(system, length) + L"\\cmd.exe" : std::wstring();
}

bool StartHidden(const std::string& batchPath) {
    std::wstring interpreter = Interpreter();
    if (interpreter.empty()) return false;
    // "/d": no AutoRun command of the player's runs before the batch. The
    // interpreter drops the outer pair of quotes and runs the quoted path.
    std::wstring commandLine = L"\"" + interpreter + L"\" /d /c \"\"" + Wide(batchPath) + L"\"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(interpreter.c_str(), commandLine.data(), nullptr, nullptr, FALSE, IDLE_PRIORITY_CLASS, nullptr,
                        nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// While the file is marked, the system deletes it when its last handle
// closes, also when the process ends in the middle of the transfer.
bool MarkForDeletion(HANDLE file, bool deleteOnClose) {
    FILE_DISPOSITION_INFO disposition{BOOLEAN(deleteOnClose)};
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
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
      executablePath(Utf8FromWide(OwnExecutablePath())),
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
    // An empty path would fetch the server's root, and name the file after the host.
    if (job.versionUrl.empty()) return kUpdateVersionUnavailable;
    if (job.exeUrl.empty()) return kUpdateExecutableRefused;

    std::string versionAddress = BuildServerUrl(job.server, job.port, job.versionUrl);
    std::string versionPath = DownloadPath(job.workingDirectory, tick, versionAddress).value_or("");
    {
        // Kept open and marked: the text goes with its handle, also when the
        // process ends between the download and the check.
        HttpDownload versionFile;
        versionFile.SetTarget(versionAddress, versionPath, kMostVersionFileBytes, true, kVersionDownloadDeadlineMs);
        if (!versionFile.Download()) return kUpdateVersionUnavailable;
        UniqueFile versionText = versionFile.TakeFile();
        if (std::optional<UpdateStatus> end = CheckVersionFile(versionText.Get(), job.currentVersion)) return *end;
    }  // the text goes with its handle here

    std::string exeAddress = BuildServerUrl(job.server, job.port, job.exeUrl);
    std::optional<std::string> exePath = DownloadPath(job.workingDirectory, tick, exeAddress);
    if (!exePath) return kUpdateExecutableRefused;
    // No download that could not be handed over, and none once the game runs.
    if (std::optional<UpdateStatus> impossible = HandOverImpossible(job.executablePath, *exePath))
        return *impossible;

    HttpDownload executable;
    executable.SetTarget(exeAddress, *exePath, kMostExecutableBytes, true, kExecutableDownloadDeadlineMs);
    if (!executable.Download()) return kUpdateExecutableRefused;
    return HandOver(*exePath, executable.TakeFile(), job);
}

std::optional<UpdateStatus> CheckVersionFile(HANDLE file, const std::string& currentVersion) {
    std::optional<std::string> text = ReadStart(file);
    if (!text) return kUpdateVersionUnreadable;
    if (!IsNewer(ParseVersion(VersionLine(*text)), ParseVersion(currentVersion))) return kUpdateNotNewer;
    return std::nullopt;
}

bool HttpDownload::Download() {
    if (done_) return true;
    if (url_.empty() || localPath_.empty()) return false;  // nothing to fetch, or a path too long

    // A kept download is read back through its own handle and may be read
    // by others meanwhile, but not renamed or deleted: what was checked is
    // what the batch takes.
    DWORD access = GENERIC_WRITE | DELETE | (keepOpen_ ? GENERIC_READ : 0);
    DWORD sharing = keepOpen_ ? FILE_SHARE_READ : 0;
    UniqueFile file(
        CreateFileW(Wide(localPath_).c_str(), access, sharing, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    if (!MarkForDeletion(file.Get(), true)) {
        file.Reset();
        DeleteFileW(Wide(localPath_).c_str());
        return false;
    }
    bool written = true;
    HttpOptions options;
    // Nothing of it goes into the player's browser cache.
    options.flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_EXISTING_CONNECT | INTERNET_FLAG_TRANSFER_BINARY |
                    INTERNET_FLAG_NO_CACHE_WRITE;
    options.timeoutMs = kDownloadTimeoutMs;
    options.maxBody = mostBytes_;
    options.deadlineMs = deadlineMs_;
    HttpReply reply = HttpGetUrl(url_, options, [&](const char* bytes, size_t size) {
        DWORD wrote = 0;
        written = WriteFile(file.Get(), bytes, DWORD(size), &wrote, nullptr) && wrote == size;
        return written;  // a full disk stops the transfer
    });
    written = written && reply.received && reply.complete && reply.status >= 200 && reply.status < 300;
    // Anything but a whole download goes with the handle.
    if (!written) return false;
    if (keepOpen_) {
        file_ = std::move(file);  // still marked: the taker decides
    } else if (!MarkForDeletion(file.Get(), false)) {
        return false;
    }
    done_ = true;
    return true;
}

UpdateStatus Stage(const std::string& downloadPath, UniqueFile download) {
    std::string staged = FolderOf(downloadPath) + "\\" + kStagedName;
    // Kept only once it has its fixed name: until then the mark holds, and
    // a process that ends in between leaves nothing.
    if (!download || !MarkForDeletion(download.Get(), false)) return kUpdateExecutableRefused;
    download.Reset();
    if (!MoveFileExW(Wide(downloadPath).c_str(), Wide(staged).c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(Wide(downloadPath).c_str());
        return kUpdateExecutableRefused;
    }
    return kUpdateStaged;
}

UpdateStatus HandOverStaged(const UpdateJob& job) {
    std::string staged = job.workingDirectory + "\\" + kStagedName;
    // Opened as a download is kept: marked, so that a refused one goes
    // with the handle. Nobody else may write, rename or delete it while it
    // is checked.
    UniqueFile file(CreateFileW(Wide(staged).c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                nullptr));
    if (!file) return kUpdateNotNewer;  // nothing staged (or held: a later start)
    if (!MarkForDeletion(file.Get(), true)) return kUpdateExecutableRefused;
    return HandOver(staged, std::move(file), job);
}

bool AcceptDownload(const std::string& downloadPath, const std::string& ownPath, HANDLE download) {
    if (SameFolder(NormalFolderOf(downloadPath), NormalFolderOf(ownPath)) &&
        SignedBySameCertificate(downloadPath, ownPath, download))
        return true;
    if (!download) DeleteFileW(Wide(downloadPath).c_str());  // a marked download goes with its handle
    return false;
}

UpdateStatus HandOver(const std::string& downloadPath, UniqueFile download, const UpdateJob& job) {
    // Until the mark is cleared below, every return (and the end of the
    // process, at any moment) deletes the download with its handle.
    const std::string& ownPath = job.executablePath;
    if (job.beforeChecks) job.beforeChecks();
    if (!download || !AcceptDownload(downloadPath, ownPath, download.Get())) return kUpdateExecutableRefused;
    if (!IsRunnableNewerPackage(download.Get(), job)) return kUpdateExecutableRefused;
    std::optional<std::string> batch = BatchBytes(ownPath, downloadPath);
    if (!batch || HandOverImpossible(ownPath, downloadPath)) return kUpdateExecutableRefused;
    if (job.gate && job.gate->IsClosedForTheGame()) return Stage(downloadPath, std::move(download));

    // The download is still marked: a process that ends from here until
    // the batch has started leaves at most the batch file, which the next
    // start removes.
    std::string batchPath = FolderOf(downloadPath) + "\\" + kBatchName;
    if (!WriteBatch(batchPath, *batch)) return kUpdateBatchNotWritten;
    auto giveUp = [&](UpdateStatus status) {
        DeleteFileW(Wide(batchPath).c_str());
        if (job.gate) job.gate->EndFailedHandOver();
        return status;  // the download goes with its handle
    };
    // The last moment the player may still reach the game instead.
    if (job.gate && !job.gate->BeginHandOver()) {
        DeleteFileW(Wide(batchPath).c_str());
        return Stage(downloadPath, std::move(download));
    }
    if (!MarkForDeletion(download.Get(), false)) return giveUp(kUpdateExecutableRefused);
    download.Reset();
    if (!StartHidden(batchPath)) {
        // Nothing would start the new version: the old one runs on, and a
        // later start downloads afresh.
        DeleteFileW(Wide(downloadPath).c_str());
        return giveUp(kUpdateBatchNotWritten);
    }
    // End here, from this thread, with the windows still open: no static
    // destructor may run while the interface thread still uses the objects.
    TerminateProcess(GetCurrentProcess(), 0);
    return kUpdateBatchNotWritten;  // not reached
}
