#pragma once
// pack diff: what differs between two deployments (folders or packages):
// the settings, key by key as the program reads them, and the members.
#include <string>
#include <vector>

#include "zip_folder.h"

// One line per difference, settings first, in section order, then members
// in name order; empty when the two are the same to the program.
std::vector<std::string> DiffDeployments(const std::vector<ArchiveMember>& a, const std::vector<ArchiveMember>& b);

// The members of a bare ZIP archive (directory entries left out).
std::vector<ArchiveMember> ArchiveMembers(const std::vector<uint8_t>& archive);
