#pragma once
// What the deployer is told before a package ships: the deployment is read
// through the program's own configuration code, then every setting the
// windows act on is checked for presence and range, against the pictures
// of the archive and against where things would land in the windows.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Finding {
    enum Severity {
        kError,    // the package would not work as meant: it is not written
        kWarning,  // it works, likely not as meant
        kNote,     // worth knowing: a choice the deployer may have made
    };
    Severity severity;
    std::string where;  // file, and section and key where they apply
    std::string message;
    int line = 0;       // of the file, where it has one
};

// Where a finding is, with its line: "config/cg.txt line 12 [link1] type".
std::string Located(const Finding& finding);

// The base executable must be a Windows executable with nothing behind its
// image (no archive yet, no symbol table).
std::vector<Finding> CheckBaseExecutable(const uint8_t* bytes, size_t size);

// Checks a packaged executable (base + archive), read exactly as the
// program reads its own file.
std::vector<Finding> CheckPackage(std::shared_ptr<const uint8_t> bytes, size_t size,
                                  const std::vector<std::string>& otherNames = {});

// Checks a deployment's archive on its own, before it is appended.
// `otherNames` are files of the deployment folder left out of it, named in
// the hint when a member the program reads is missing.
std::vector<Finding> CheckArchive(std::shared_ptr<const uint8_t> bytes, size_t size,
                                  const std::vector<std::string>& otherNames = {});

bool HasErrors(const std::vector<Finding>& findings);
