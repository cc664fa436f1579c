#include "zip_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <minizip/zip.h>

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Removes the scratch archive however packing ends.
struct ScratchFile {
    fs::path path;
    ~ScratchFile() {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
};

}  // namespace

std::vector<uint8_t> ZipFolder(const std::string& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());

    ScratchFile scratch{fs::temp_directory_path() /
                        ("pack-" + std::to_string(std::hash<std::string>{}(folder)) + ".zip")};
    zipFile zip = zipOpen64(scratch.path.string().c_str(), APPEND_STATUS_CREATE);
    if (!zip) throw std::runtime_error("cannot write " + scratch.path.string());
    for (const fs::path& file : files) {
        std::string name = fs::relative(file, folder).generic_string();
        std::vector<uint8_t> bytes = ReadFile(file);
        zip_fileinfo info{};
        bool ok = zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                        Z_BEST_COMPRESSION, 0) == ZIP_OK &&
                  (bytes.empty() || zipWriteInFileInZip(zip, bytes.data(), unsigned(bytes.size())) == ZIP_OK) &&
                  zipCloseFileInZip(zip) == ZIP_OK;
        if (!ok) {
            zipClose(zip, nullptr);
            throw std::runtime_error("cannot add " + name + " to the archive");
        }
    }
    if (zipClose(zip, nullptr) != ZIP_OK) throw std::runtime_error("cannot finish the archive");
    return ReadFile(scratch.path);
}
