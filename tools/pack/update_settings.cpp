#include "update_settings.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "check_context.h"
#include "update/update_rules.h"

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Lowercase(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Reads(const std::string& version) {
    Version v = ParseVersion(version);
    return std::to_string(v.major) + "." + std::to_string(v.minor);
}

class Rules {
public:
    explicit Rules(std::vector<Finding>& findings) : findings_(findings) {}

    void Error(const char* key, const std::string& message) { Add(Finding::kError, key, message); }
    void Warn(const char* key, const std::string& message) { Add(Finding::kWarning, key, message); }
    void Note(const char* key, const std::string& message) { Add(Finding::kNote, key, message); }

private:
    void Add(Finding::Severity severity, const char* key, const std::string& message) {
        findings_.push_back({severity, Where("global", key), message});
    }
    std::vector<Finding>& findings_;
};

// The client puts "http://" in front of the server unless it is there, and
// ":" and the port behind it: the setting must be the host alone.
void CheckServer(Rules& rules, const std::string& server, int port) {
    std::string host = server;
    if (Lowercase(host).rfind("http://", 0) == 0) host = host.substr(7);
    size_t scheme = host.find("://");
    if (scheme != std::string::npos) {
        rules.Error("server", Quoted(server) + " names the scheme \"" + host.substr(0, scheme) +
                                  "://\": the client speaks plain http only and puts \"http://\" in front of it; "
                                  "write the host alone");
        return;
    }
    if (host.empty()) {
        rules.Error("server", Quoted(server) + " names no host");
        return;
    }
    // An IPv6 address in brackets holds colons of its own.
    size_t bracket = host[0] == '[' ? host.find(']') : 0;
    size_t colon = host.find(':', bracket == std::string::npos ? 0 : bracket);
    if (colon != std::string::npos) {
        rules.Error("server", Quoted(server) + " holds a port: the client adds \":\" and [global] port itself and "
                                                 "would ask for " + host + ":" + std::to_string(port) +
                                  "; write the host alone and the port as port=" + host.substr(colon + 1));
        return;
    }
    if (host.find_first_of("/\\?#@% \t") != std::string::npos)
        rules.Error("server", Quoted(server) + " is no host name: write the host alone, without a path or blanks");
}

// The pieces of a URL path between its slashes (and backslashes, which the
// client's file naming and Windows servers read as slashes), without empty
// ones and ".": the file a server maps the path to.
std::vector<std::string> PathPieces(const std::string& path) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        size_t end = path.find_first_of("/\\", start);
        std::string piece = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!piece.empty() && piece != ".") pieces.push_back(piece);
        if (end == std::string::npos) return pieces;
        start = end + 1;
    }
}

// The client appends the path right after the port and names its download
// after the path's last piece (a tick count in front).
void CheckPath(Rules& rules, const char* key, const std::string& path, int port) {
    if (path.empty()) {
        rules.Error(key, "empty: there is nothing for the client to fetch; name the file on the server, "
                         "starting with \"/\"");
        return;
    }
    if (path[0] != '/')
        rules.Error(key, Quoted(path) + " does not start with \"/\": the client puts it right after the port "
                                        "(\":" + std::to_string(port) + path + "\")");
    if (path.find('?') != std::string::npos)
        rules.Error(key, Quoted(path) + " holds a query: the client names its download after the last path piece, "
                                        "query and all, which no file name can hold; serve the file under a plain "
                                        "path");
    if (path.find('#') != std::string::npos)
        rules.Error(key, Quoted(path) + " holds a fragment (\"#\"): the client names its download after it and "
                                        "the server never sees it; serve the file under a plain path");
    if (path.find('%') != std::string::npos)
        rules.Error(key, Quoted(path) + " holds %-escapes: the client names its download after the escapes as "
                                        "written; name the file with plain letters, digits, \"-\", \"_\" and \".\"");
    if (path.find_first_of(" \t") != std::string::npos)
        rules.Error(key, Quoted(path) + " holds blanks: a request line cannot carry them; name the file without");
    for (char c : path) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || std::strchr("\"<>|*:\\", c)) {
            std::string shown = byte >= 0x20 && byte < 0x7F ? "\"" + std::string(1, c) + "\""
                                                           : "a byte that is no printable ASCII character";
            rules.Error(key, Quoted(path) + " holds " + shown +
                                 ": no file name on the player's machine, nor a plain request line, holds it; use "
                                 "ASCII letters, digits, \"-\", \"_\", \".\" and \"/\" between folders");
            break;
        }
    }
    for (const std::string& piece : PathPieces(path))
        if (piece == "..") {
            rules.Error(key, Quoted(path) + " leaves the server's folder (\"..\"): name the file from the top of "
                                            "the update server's folder");
            break;
        }
    char last = path.back();
    if (last == '/' || last == '\\') {
        rules.Error(key, Quoted(path) + " ends with \"" + last + "\": it names no file");
        return;
    }
    // The download is named after the file name with the tick count in
    // front, and found again by that pattern at the next start: it must be
    // a name no file of the player's is mistaken for.
    std::string name = UrlFileName(path);
    if (!IsPlainDownloadName(name))
        rules.Error(key, Quoted(path) + ": the file name " + Quoted(name) +
                             " is not a plain name; the client names its download after it and removes what it "
                             "left by it, so it must start with a letter and hold only ASCII letters, digits, "
                             "\".\", \"_\" and \"-\" (like \"Launcher.exe\")");
}

std::string Joined(const std::vector<std::string>& pieces) {
    std::string joined;
    for (const std::string& piece : pieces) joined += "/" + piece;
    return joined;
}

bool AllDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Clients compare versions as two numbers, major and minor (ParseVersion):
// the setting must be exactly that, written the way it compares.
void CheckVersion(Rules& rules, const std::string& version) {
    const char kShape[] = "write two decimal numbers joined by a dot, like \"1.2\"";
    if (version.empty()) {
        rules.Warn("version", std::string("empty: clients read it as 0.0; ") + kShape);
        return;
    }
    size_t other = version.find_first_not_of("0123456789.");
    if (other != std::string::npos) {
        rules.Warn("version", Quoted(version) + " holds \"" + version.substr(other, 1) +
                                  "\", neither a digit nor the dot: clients read it as " + Reads(version) + "; " +
                                  kShape);
        return;
    }
    std::vector<std::string> numbers;
    size_t start = 0;
    for (;;) {
        size_t dot = version.find('.', start);
        numbers.push_back(version.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    if (numbers.size() > 2) {
        rules.Warn("version", Quoted(version) + " has " + std::to_string(numbers.size()) +
                                  " parts: clients read the first two only, as " + Reads(version) +
                                  ", so a change behind them is no newer version; " + kShape);
        return;
    }
    if (numbers.size() < 2 || !AllDigits(numbers[0]) || !AllDigits(numbers[1])) {
        rules.Warn("version", Quoted(version) + " is not two numbers joined by a dot: clients read it as " +
                                  Reads(version) + "; " + kShape);
        return;
    }
    for (size_t i = 0; i < numbers.size(); ++i) {
        const std::string& number = numbers[i];
        if (number.size() > 9) {
            rules.Warn("version", Quoted(version) + ": \"" + number + "\" is too large a number for clients to read");
            return;
        }
        if (number.size() > 1 && number[0] == '0') {
            // A minor number with a leading zero looks older than it is: 1.05 is 1.5, before 1.10.
            std::string older = i == 1 ? ", older than " + numbers[0] + ".10" : "";
            rules.Warn("version", Quoted(version) + ": \"" + number +
                                      "\" has a leading zero; clients compare numbers, not digits, so they read " +
                                      Reads(version) + older + "; write \"" + Reads(version) + "\"");
            return;
        }
    }
    if (ParseVersion(version).major == 0 && ParseVersion(version).minor == 0)
        rules.Warn("version", Quoted(version) + " reads as 0.0: no client has an older version, so none takes it; "
                              "start at 0.1 or 1.0");
}

}  // namespace

std::vector<Finding> UpdateSettingFindings(const GlobalSettings& s) {
    std::vector<Finding> findings;
    Rules rules(findings);
    if (!s.server[0]) {
        rules.Note("server", "empty: the program never looks for updates");
        return findings;
    }
    CheckServer(rules, s.server, s.port);
    CheckPath(rules, "versionUrl", s.versionUrl, s.port);
    CheckPath(rules, "exeUrl", s.exeUrl, s.port);
    // Compared as the server's folder names them: "/update//./Launcher.exe"
    // is "/update/Launcher.exe", and a server on Windows ignores letter case.
    if (s.versionUrl[0] && s.exeUrl[0] &&
        Lowercase(Joined(PathPieces(s.versionUrl))) == Lowercase(Joined(PathPieces(s.exeUrl))))
        rules.Error("exeUrl", std::strcmp(s.versionUrl, s.exeUrl) == 0
                                  ? "the same path as versionUrl: the server holds one file there, the executable or "
                                    "the version text, and clients read it as the other; give each its own path"
                                  : Quoted(s.exeUrl) + " names the same file as versionUrl " + Quoted(s.versionUrl) +
                                        " on the server: it holds one of them, and clients read it as the other; "
                                        "give each its own file");
    CheckVersion(rules, s.version);
    if (std::strlen(s.firstUrl) > 2)
        rules.Note("firstUrl", "the game window opens at once: an update found while it is open is staged and "
                               "handed over at the next start, before any window shows");
    return findings;
}
