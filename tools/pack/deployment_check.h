#pragma once
// What the deployer is told before a package ships: the package is read
// back through the program's own configuration code, then every setting the
// windows will act on is checked against the archive.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Finding {
    enum Severity { kError, kWarning };
    Severity severity;
    std::string where;    // file, and section and key where they apply
    std::string message;
};

// The base executable must be a Windows executable with nothing behind its
// image (no archive yet, no symbol table).
std::vector<Finding> CheckBaseExecutable(const uint8_t* bytes, size_t size);

// Checks a packaged executable (base + archive).
std::vector<Finding> CheckPackage(std::shared_ptr<const uint8_t> bytes, size_t size);

bool HasErrors(const std::vector<Finding>& findings);
