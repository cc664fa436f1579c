/*
 * Reads and writes whole files as byte vectors, throwing with the path shown on failure.
 */
#include "file_io.h"

#include <fstream>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

std::vector<uint8_t> ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + Shown(path));
    // In blocks: pictures and executables run to megabytes.
    std::vector<uint8_t> bytes;
    // A 70000-byte file comes as 65536 bytes, then 4464: that second read fails, but gcount still
    // gets its bytes appended.
    char block[1 << 16];
    while (in.read(block, sizeof block) || in.gcount() > 0) bytes.insert(bytes.end(), block, block + in.gcount());
    if (in.bad()) throw std::runtime_error("cannot read " + Shown(path));
    return bytes;
}

void WriteWholeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    // Written beside the target and renamed at the end, so a failed write leaves an existing file
    // as it was.
    fs::path partial = path;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out.flush()) {
            out.close();
            std::error_code ignored;
            fs::remove(partial, ignored);
            throw std::runtime_error("cannot write " + Shown(path));
        }
    }
    // The block above has closed the stream by now; Windows would refuse to rename an open file.
    std::error_code error;
    fs::rename(partial, path, error);
    if (error) {
        fs::remove(partial, error);
        throw std::runtime_error("cannot write " + Shown(path));
    }
}

std::string Shown(const fs::path& path) { return path.u8string(); }
