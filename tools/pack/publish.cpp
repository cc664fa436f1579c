/*
 * Turns a signed executable into the files a server hands out, and maps their URL paths to places
 * on disk. The checks run from the outside in, signature, then embedded package, then settings, so
 * the message names the first thing that stops publishing.
 */
#include "publish.h"

#include <memory>
#include <stdexcept>

#include "config/client_config.h"
#include "config/pe_image.h"
#include "update/update_rules.h"

namespace fs = std::filesystem;

std::vector<ServerFile> UpdateServerFiles(const std::vector<uint8_t>& signedPackage) {
    // Clients hand over only to an executable signed by their own signer:
    // an unsigned one would be downloaded by every client and then refused.
    if (!HasCertificateTable(signedPackage.data(), signedPackage.size()))
        throw std::runtime_error("the executable is not signed: sign it first, then publish it");

    auto bytes = std::make_shared<std::vector<uint8_t>>(signedPackage);
    CClientConfig config;
    // Each step needs the one before it, and || stops at the first that fails.
    if (!config.OpenArchiveBytes({bytes, bytes->data()}, bytes->size()) || !config.LoadIni("config/cg.txt") ||
        !config.ReadSettings())
        throw std::runtime_error("the executable carries no readable deployment package");
    const GlobalSettings& s = config.Settings();
    // Refuses a version whose major and minor are both 0; major 0 with minor 1 passes.
    if (ParseVersion(s.version).major == 0 && ParseVersion(s.version).minor == 0)
        throw std::runtime_error("the package's [global] version \"" + std::string(s.version) +
                                 "\" is no version a client could update to");
    if (!s.versionUrl[0] || !s.exeUrl[0])
        throw std::runtime_error("the package's [global] versionUrl and exeUrl must both name a file");
    std::string versionFile = std::string(s.version) + "\r\n";
    return {{s.versionUrl, std::vector<uint8_t>(versionFile.begin(), versionFile.end())},
            {s.exeUrl, signedPackage}};
}

fs::path ServerFilePath(const fs::path& root, const std::string& urlPath) {
    // The query, if any, is the server's business, not part of the file name.
    std::string path = urlPath.substr(0, urlPath.find('?'));
    fs::path relative;
    size_t start = 0;
    // Splits at either slash and drops empty and "." pieces: "/update//./cg.exe?v=1" becomes
    // update/cg.exe under the root. Dropping the empty piece also keeps a leading slash from
    // making the path absolute.
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        std::string piece = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (piece == "..") throw std::runtime_error("\"" + urlPath + "\" leaves the server's folder");
        if (!piece.empty() && piece != ".") relative /= fs::u8path(piece);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // A path such as "/update/" still leaves a piece in `relative`, so the trailing slash is
    // tested separately.
    if (relative.empty() || path.empty() || path.back() == '/' || path.back() == '\\')
        throw std::runtime_error("\"" + urlPath + "\" names no file");
    return root / relative;
}
