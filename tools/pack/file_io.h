#pragma once
// Whole files in and out. Paths are std::filesystem paths, so names in any
// script work on Windows as well (the system's wide calls underneath).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Throws std::runtime_error naming the file when it cannot be read.
std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path);

// Writes beside the target first and renames it into place, so a failed
// write never leaves a half-written file under the target's name. Throws
// std::runtime_error naming the file.
void WriteWholeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// A path for messages, in UTF-8.
std::string Shown(const std::filesystem::path& path);
