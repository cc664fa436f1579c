#pragma once
// Where pack's commands take a deployment from: a deployment folder (its
// files, the settings text made GBK, zipped in memory) or a packaged
// executable (the archive behind its image, as it was packed).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "deployment_check.h"
#include "zip_folder.h"

struct DeploymentSource {
    std::vector<uint8_t> archive;       // a bare ZIP archive
    std::vector<Finding> findings;      // from reading it: the members taken, the settings text's encoding
    std::vector<std::string> leftOut;   // the folder's files that stay out
    bool packaged = false;              // read from an executable
};

// What a packaged executable gives: its members as they were packed (to
// check or compare what players have), or the same choice among them as
// among a folder's files (to pack them again).
enum class FromPackage { kAsPacked, kChosenAgain };

// A folder gives the members the program reads and those `includes` name
// (deployment_members.h); an executable gives its archive's members as
// `packaged` says, the settings text made GBK where it is not. Throws
// std::runtime_error naming what cannot be read.
DeploymentSource ReadDeployment(const std::filesystem::path& folderOrPackage,
                                const std::vector<std::string>& includes = {},
                                FromPackage packaged = FromPackage::kAsPacked);

// The members of the archive appended to an executable; nothing when it
// carries none. Directory entries are left out.
std::optional<std::vector<ArchiveMember>> PackagedMembers(const std::vector<uint8_t>& executable);

// Makes the members' settings text the program's encoding: a note when it
// was converted, an error naming the line when it cannot be read.
std::vector<Finding> PrepareSettingsText(std::vector<ArchiveMember>& members);
