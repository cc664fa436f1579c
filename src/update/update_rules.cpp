#include "update/update_rules.h"

#include <cctype>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "config/client_config.h"

namespace {
bool StartsWithNoCase(const std::string& text, const char* prefix) {
    size_t n = std::char_traits<char>::length(prefix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// A batch line the interpreter reads as written: backslashes doubled (as
// the hand-over always wrote them) and "%" doubled, which the interpreter
// reads as one literal "%" instead of the start of a variable.
std::string EscapedBatchLine(const std::string& line) {
    std::string escaped;
    for (char c : line) {
        escaped += c;
        if (c == '\\' || c == '%') escaped += c;
    }
    return escaped;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }
}  // namespace

std::string BuildServerUrl(const std::string& server, int port, const std::string& path) {
    if (server.empty()) return {};
    std::string url = StartsWithNoCase(server, "http://") ? server : "http://" + server;
    return url + ":" + std::to_string(port) + path;
}

std::string UrlFileName(const std::string& url) {
    size_t last = url.find_last_of("/\\");
    return last == std::string::npos ? url : url.substr(last + 1);
}

Version ParseVersion(const std::string& text) {
    int pieces[2] = {0, 0};
    int found = 0;
    size_t start = 0;
    while (found < 2 && start <= text.size()) {
        size_t dot = text.find('.', start);
        std::string piece = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!piece.empty()) pieces[found++] = AtoiValue(piece.c_str());
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return {pieces[0], pieces[1]};
}

bool IsNewer(const Version& server, const Version& current) {
    return server.major > current.major || (server.major == current.major && server.minor > current.minor);
}

std::string FirstLine(const std::string& text) {
    std::string line = text.substr(0, 126);
    return line.substr(0, line.find_first_of("\r\n"));
}

size_t Utf16Length(const std::string& utf8) {
    size_t units = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte
        units += c >= 0xF0 ? 2 : 1;        // beyond the basic plane: a surrogate pair
    }
    return units;
}

std::optional<std::string> DownloadPath(const std::string& workingDirectory, unsigned long tick,
                                        const std::string& url) {
    std::string path = workingDirectory + "\\" + std::to_string(tick) + UrlFileName(url);
    if (Utf16Length(path) > kMostPathLength) return std::nullopt;
    return path;
}

std::string FileNameOf(const std::string& path) { return path.substr(path.rfind('\\') + 1); }

std::string FolderOf(const std::string& path) {
    size_t last = path.rfind('\\');
    return last == std::string::npos ? std::string() : path.substr(0, last);
}

std::string HandOverBatch(const std::string& ownPath, const std::string& downloadPath) {
    const std::string folder = FolderOf(ownPath);
    const std::string exe = Quoted(EscapedBatchLine(ownPath));
    const std::string backup = Quoted(EscapedBatchLine(folder + "\\" + kBackupName));
    const std::string backupPart = Quoted(EscapedBatchLine(folder + "\\" + kBackupPartName));
    const std::string download = Quoted(EscapedBatchLine(downloadPath));
    const std::string taken = Quoted(EscapedBatchLine(FolderOf(downloadPath) + "\\" + kTakenDownloadName));
    const std::string end = Quoted(EscapedBatchLine(FolderOf(downloadPath) + "\\" + kHandOverEndName));
    const std::string ownName = Quoted(EscapedBatchLine(FileNameOf(ownPath)));
    std::string batch;
    // A line from its pieces, appended in place (no temporary string per piece).
    auto line = [&batch](std::initializer_list<std::string_view> pieces) {
        for (std::string_view piece : pieces) batch += piece;
        batch += '\n';
    };
    line({"@echo off"});
    // A "!" in a path stays a "!" also where delayed expansion is on by default.
    line({"setlocal DisableDelayedExpansion"});
    line({"set tries=0"});
    line({":try"});
    // About a second: the old process has ended by then, or a holder has let go.
    line({"ping 127.0.0.1 -n 2 -w 1000 > nul"});
    line({"set /a tries=tries+1"});
    // A copy, not a rename: the executable stays under its name, and a
    // program holding it open for reading lets it be copied.
    line({"if exist ", backup, " goto take"});
    line({"copy /y ", exe, " ", backupPart, " > nul"});
    // A copy cut short (a full disk) must never become the backup.
    line({"if errorlevel 1 goto again"});
    line({"rename ", backupPart, " ", Quoted(kBackupName)});
    line({"if not exist ", backup, " goto again"});
    line({":take"});
    // Renaming needs the download to be held by nobody; from then on the
    // batch alone knows its new name.
    line({"if exist ", taken, " goto replace"});
    line({"rename ", download, " ", Quoted(kTakenDownloadName)});
    line({"if not exist ", taken, " goto again"});
    line({":replace"});
    line({"attrib -r ", exe, " > nul"});
    line({"move /y ", taken, " ", exe, " > nul"});
    line({"if exist ", taken, " goto restore"});
    line({"if exist ", exe, " goto started"});
    line({":restore"});
    // A move that removed the executable and then failed: the backup goes back.
    line({"if not exist ", exe, " rename ", backup, " ", ownName});
    line({":again"});
    line({"if %tries% lss ", std::to_string(kHandOverTries), " goto try"});
    line({":started"});
    line({"type nul > ", end});
    // "start" lets the interpreter end at once: waiting for the program it
    // starts, it would hold the batch file open for the whole game.
    line({"start \"\" ", exe});
    return batch;
}

bool SameFileName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool IsHandOverName(const std::string& name) {
    for (const char* fixed : {kBackupName, kBatchName, kBackupPartName, kTakenDownloadName, kHandOverEndName})
        if (SameFileName(name, fixed)) return true;
    return false;
}

bool IsPlainDownloadName(const std::string& name) {
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (name.empty() || !letter(name[0])) return false;
    for (char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '.' && c != '_' && c != '-') return false;
    return true;
}

bool IsOwnDownloadName(const std::string& name, const std::string& downloadName) {
    // The tick count is an unsigned 32-bit number: at most 10 digits.
    if (!IsPlainDownloadName(downloadName) || name.size() <= downloadName.size()) return false;
    size_t digits = name.size() - downloadName.size();
    if (digits > 10) return false;
    for (size_t i = 0; i < digits; ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return SameFileName(name.substr(digits), downloadName);
}

uint64_t AgeMs(uint64_t now, uint64_t written) {
    if (now >= written) return (now - written) / 10000;
    return (written - now) / 10000 <= kHandOverMostMs ? 0 : UINT64_MAX;
}

LeftoverPlan PlanLeftovers(const std::vector<FolderEntry>& entries, const std::string& ownName,
                           const std::string& downloadName) {
    auto find = [&](const char* name) -> const FolderEntry* {
        for (const FolderEntry& entry : entries)
            if (SameFileName(entry.name, name)) return &entry;
        return nullptr;
    };
    LeftoverPlan plan;
    const FolderEntry* batch = find(kBatchName);
    bool ended = find(kHandOverEndName) != nullptr;
    plan.skipUpdate = batch || ended;
    if (batch && !ended && batch->ageMs < kHandOverMostMs) {
        plan.handOverUnderWay = true;
        return plan;
    }
    // An earlier hand-over renamed the program away and could not put the
    // download in its place; the player found the backup and started it.
    // It goes back under the name the deployer publishes the program under.
    std::string restoreName =
        SameFileName(ownName, kBackupName) && IsPlainDownloadName(downloadName) ? downloadName : std::string();
    bool executableThere = false;
    for (const FolderEntry& entry : entries) executableThere = executableThere || SameFileName(entry.name, restoreName);
    bool restore = !restoreName.empty() && !executableThere && find(kBackupName);
    if (restore) plan.restoreAs = restoreName;
    for (const FolderEntry& entry : entries) {
        if (restore && SameFileName(entry.name, kBackupName)) continue;
        if (SameFileName(entry.name, ownName)) continue;  // the running program, whatever its name
        if (IsHandOverName(entry.name) || IsOwnDownloadName(entry.name, downloadName)) plan.remove.push_back(entry.name);
    }
    return plan;
}

std::string VersionLine(const std::string& text) {
    std::string bytes = text;
    // UTF-16 with its mark: the version is ASCII, so its low bytes are all there is.
    bool little = bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE;
    bool big = bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFE && uint8_t(bytes[1]) == 0xFF;
    if (little || big) {
        std::string narrow;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            uint8_t low = uint8_t(bytes[little ? i : i + 1]), high = uint8_t(bytes[little ? i + 1 : i]);
            narrow += high == 0 && low < 0x80 ? char(low) : '?';
        }
        bytes = narrow;
    } else if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        bytes.erase(0, 3);
    }
    size_t start = 0;
    for (;;) {
        size_t lineEnd = bytes.find_first_of("\r\n", start);
        std::string line = bytes.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        if (line.find_first_not_of(" \t") != std::string::npos || lineEnd == std::string::npos)
            return FirstLine(bytes.substr(start));
        start = lineEnd + 1;
    }
}

std::optional<PackagedIdentity> PackagedSettings(std::shared_ptr<const uint8_t> file, size_t size) {
    CClientConfig config;
    if (!config.OpenArchiveBytes(std::move(file), size) || !config.LoadIni("config/cg.txt") || !config.ReadSettings())
        return std::nullopt;
    return PackagedIdentity{config.Settings().version, config.Settings().gkey};
}

std::optional<std::string> PackagedVersion(std::shared_ptr<const uint8_t> file, size_t size) {
    std::optional<PackagedIdentity> settings = PackagedSettings(std::move(file), size);
    if (!settings) return std::nullopt;
    return settings->version;
}
