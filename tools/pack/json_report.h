#pragma once
// pack's reports as JSON, for a deployer's CI: the findings of validate,
// and the members and facts of --list.
#include <string>
#include <vector>

#include "deployment_check.h"
#include "package_facts.h"

struct ListedMember {
    std::string name;
    long long size;  // -1: damaged
};

// {"deployment", "ok", "findings": [{"severity", "file", "line", "section", "key", "message"}]}
std::string FindingsJson(const std::string& deployment, bool ok, const std::vector<Finding>& findings);

// {"members": [{"name", "size"}], "version", "machine", "signed", "signer", "timestamped"}
std::string ListJson(const std::vector<ListedMember>& members, const std::string& version, const PackageFacts& facts);
