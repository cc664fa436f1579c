/*
 * Reads files whole and writes them by way of a partial file; a failure becomes a
 * std::runtime_error carrying the path as Shown spells it.
 */
#include "file_io.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

std::vector<uint8_t> ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + Shown(path));
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw std::runtime_error("cannot read " + Shown(path));
    return bytes;
}

void WriteWholeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::path partial = path;
    // "out.exe" is first written as "out.exe.partial" in the same folder, so the rename need not
    // cross file systems.
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Flushing pushes out the buffered bytes, so a failed open, write or flush all show in
        // this one test.
        if (!out.flush()) {
            // Closed before removal, because Windows does not delete a file that is still open
            // this way.
            out.close();
            std::error_code ignored;
            fs::remove(partial, ignored);
            throw std::runtime_error("cannot write " + Shown(path));
        }
    }
    std::error_code error;
    fs::rename(partial, path, error);
    if (error) {
        fs::remove(partial, error);
        throw std::runtime_error("cannot write " + Shown(path));
    }
}

// Relies on C++17, where u8string returns a std::string; C++20 gives it another type.
std::string Shown(const fs::path& path) { return path.u8string(); }
