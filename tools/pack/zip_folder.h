#pragma once
// A deployment folder's files and the ZIP archive made of them.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct ArchiveMember {
    std::string name;  // path relative to the folder, "/"-separated, UTF-8
    std::vector<uint8_t> bytes;
};

// Every regular file under `folder`, in name order. Throws
// std::runtime_error naming a file that cannot be read.
std::vector<ArchiveMember> ReadFolder(const std::filesystem::path& folder);

// The members as a ZIP archive, deflated, in their order, without times:
// the same members always give the same bytes. Written in memory.
std::vector<uint8_t> ZipArchive(const std::vector<ArchiveMember>& members);

// ReadFolder and ZipArchive, the bytes as they are.
std::vector<uint8_t> ZipFolder(const std::string& folder);
