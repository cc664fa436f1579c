#include "update/update_rules.h"

#include <cctype>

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
    std::string batch = "@ping 127.0.0.1 -n 2 -w 1000 > nul \n";
    batch += EscapedBatchLine("rename " + Quoted(ownPath) + " " + Quoted(kBackupName)) + "\n";
    batch += EscapedBatchLine("rename  " + Quoted(downloadPath) + " " + Quoted(FileNameOf(ownPath))) + "\n";
    // "start" lets the interpreter end at once: waiting for the program it
    // starts, it would hold the batch file open for the whole game, and the
    // new version's start could not remove it.
    batch += EscapedBatchLine("start \"\" " + Quoted(ownPath)) + "\n";
    return batch;
}

std::optional<std::string> PackagedVersion(std::shared_ptr<const uint8_t> file, size_t size) {
    CClientConfig config;
    if (!config.OpenArchiveBytes(std::move(file), size) || !config.LoadIni("config/cg.txt") || !config.ReadSettings())
        return std::nullopt;
    return std::string(config.Settings().version);
}
