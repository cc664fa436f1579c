#pragma once
// Writing a deployment folder as a stand-alone ZIP archive.
#include <cstdint>
#include <string>
#include <vector>

// Every regular file under `folder`, named by its path relative to the
// folder with "/" separators, deflated, in name order. Throws
// std::runtime_error naming the file that could not be read or written.
std::vector<uint8_t> ZipFolder(const std::string& folder);
