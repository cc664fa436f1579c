#pragma once
// A ZIP archive read in place from memory (the mapped executable); members
// are located by exact name and inflated into buffers of their own size.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ZipReader {
public:
    ZipReader() = default;
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // The bytes must outlive the reader. False when they are not a ZIP archive.
    bool Open(const uint8_t* data, size_t size);

    // The whole member, or nothing when it is absent or its data is damaged
    // (bad checksum, truncated stream): garbage is never handed out. A
    // declared size its data cannot produce (stored: not its stored size;
    // deflated: beyond deflate's largest ratio), data reaching past the
    // archive, another method, or a buffer that cannot be had count as damage.
    // So does a member larger than kMostMemberBytes.
    std::optional<std::vector<uint8_t>> Read(const std::string& name);

    // No member of a package is larger: the package travels inside the
    // executable, and the self-update takes no executable over 64 MiB.
    static constexpr uint64_t kMostMemberBytes = 64u << 20;

    // Names of all entries in archive order, directory entries included.
    std::vector<std::string> Names();

    // Read position over the archive bytes, served to minizip's stream functions.
    struct MemoryView {
        const uint8_t* data = nullptr;
        size_t size = 0;
        size_t position = 0;
        bool lastReadShort = false;  // the latest read reached past the end
    };

private:
    MemoryView memory_;
    void* handle_ = nullptr;  // unzFile
};
