#pragma once
// Where pack's commands take a deployment from: a deployment folder (its
// files, the settings text made GBK, zipped in memory) or a packaged
// executable (the archive behind its image, as it was packed).
#include <cstdint>
#include <filesystem>
#include <vector>

#include "deployment_check.h"
#include "zip_folder.h"

struct DeploymentSource {
    std::vector<uint8_t> archive;   // a bare ZIP archive
    std::vector<Finding> findings;  // from reading it: the settings text's encoding
};

// Throws std::runtime_error naming what cannot be read.
DeploymentSource ReadDeployment(const std::filesystem::path& folderOrPackage);

// Makes the members' settings text the program's encoding: a note when it
// was converted, an error naming the line when it cannot be read.
std::vector<Finding> PrepareSettingsText(std::vector<ArchiveMember>& members);
