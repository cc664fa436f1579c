#pragma once
// A private copy of the sample deployment that a test may break, and the
// findings of pack's checks on it.
#include <filesystem>
#include <string>
#include <vector>

#include "config/client_config.h"
#include "deployment_check.h"

class DeploymentCopy {
public:
    DeploymentCopy();
    ~DeploymentCopy();
    DeploymentCopy(const DeploymentCopy&) = delete;
    DeploymentCopy& operator=(const DeploymentCopy&) = delete;

    std::string Path(const std::string& name = "") const { return (dir_ / name).string(); }
    // Replaces the first `from` in config/cg.txt (which must hold it).
    void Replace(const std::string& from, const std::string& to);
    // Sets a key of a section, replacing its line or adding one after the
    // section's head (the section must exist).
    void Set(const std::string& section, const std::string& key, const std::string& value);
    void Remove(const std::string& name);
    void Truncate(const std::string& name, size_t size);

    // What pack reports packing the deployment onto a small executable:
    // the members it takes (and those `includes` name), then its checks.
    std::vector<Finding> Check(const std::vector<std::string>& includes = {}) const;

private:
    std::filesystem::path dir_;
};

// Findings, one per line, for failure messages.
std::string Describe(const std::vector<Finding>& findings);
// Whether a finding of this severity names `where` and says `message` (a part of it).
bool Has(const std::vector<Finding>& findings, Finding::Severity severity, const std::string& where,
         const std::string& message);

// The keys the program's ReadSettings asks for when it reads the sample's
// settings, in its order, each numbered section's keys once per section.
std::vector<CClientConfig::KeyRead> KeysTheProgramReads();
// A section name with its number made "%d": "link3" gives "link%d".
std::string SectionFormat(const std::string& section);
