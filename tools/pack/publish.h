#pragma once
// pack publish: the two files an update server serves for a signed
// package, the version file and the executable, named by the package's own
// settings, so the version a client reads always matches the executable it
// then downloads. It is the release gate: whatever would keep clients from
// taking the package, or would end their updates for good, is refused.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "deployment_check.h"

struct ServerFile {
    std::string urlPath;  // the settings' versionUrl or exeUrl, as the client asks for it
    std::filesystem::path target;  // where it lands in the publication folder
    std::vector<uint8_t> bytes;
};

struct PublishOptions {
    std::string machine = "i686";  // the build the players' clients are
    bool force = false;            // replace a published executable clients would not take this one after
};

struct Publication {
    std::vector<Finding> findings;  // errors refuse the publication
    std::vector<ServerFile> files;  // the executable first, then the version file; empty when refused
};

// What publishing `signedPackage` into `folder` would write, and why not.
// Throws std::runtime_error only when the file cannot be read.
Publication PlanPublication(const std::filesystem::path& signedPackage, const std::filesystem::path& folder,
                            const PublishOptions& options);

// Where a file the server answers `urlPath` with lies under the server's
// root folder. Throws for a path that would leave the folder or names none.
std::filesystem::path ServerFilePath(const std::filesystem::path& root, const std::string& urlPath);
