#pragma once
// pack publish: the two files an update server serves for a signed
// package, the version file and the executable, named by the package's own
// settings, so the version a client reads always matches the executable it
// then downloads.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct ServerFile {
    std::string urlPath;  // the settings' versionUrl or exeUrl, as the client asks for it
    std::vector<uint8_t> bytes;
};

// The version file ("<version>\r\n") and the executable itself. Throws
// std::runtime_error saying why, when the file is not signed, carries no
// readable package, or its settings name no version or no usable paths.
std::vector<ServerFile> UpdateServerFiles(const std::vector<uint8_t>& signedPackage);

// Where a file the server answers `urlPath` with lies under the server's
// root folder. Throws for a path that would leave the folder or names none.
std::filesystem::path ServerFilePath(const std::filesystem::path& root, const std::string& urlPath);
