#pragma once
// Which files of a deployment folder go to every player: the settings text
// and the pictures the program reads by its own rules, plus the files the
// deployer names on purpose. Private keys and certificates never go, nor
// links to files outside the folder; what is left out is listed.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "deployment_check.h"
#include "zip_folder.h"

class CClientConfig;

struct MemberSelection {
    std::vector<ArchiveMember> members;  // in name order; the settings text as the program must get it
    std::vector<std::string> leftOut;    // names of the folder's files that stay out
    std::vector<Finding> findings;
};

// `includes` are patterns of names relative to the folder ("config/*.jpg"):
// "*" stands for any characters but "/", "**" for any, "?" for one.
MemberSelection SelectMembers(const std::filesystem::path& folder, const std::vector<std::string>& includes);

// The same choice among the members of a package packed before (which may
// carry what the program never reads, or a key), for packing it again.
MemberSelection SelectPackagedMembers(const std::vector<ArchiveMember>& members,
                                      const std::vector<std::string>& includes);

// The members the program reads, from its settings (read with ReadSettings):
// the settings text, the launcher's background and button pictures, the
// sprite sheet and the logo.
std::vector<std::string> MembersTheProgramReads(const CClientConfig& config);

// Whether a name matches an include pattern.
bool MatchesPattern(const std::string& pattern, const std::string& name);

