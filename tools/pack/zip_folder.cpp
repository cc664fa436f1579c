#include "zip_folder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <minizip/zip.h>

#include "file_io.h"

namespace fs = std::filesystem;

namespace {

// minizip writes through a table of stream functions; these keep the
// archive in memory, so no scratch file is needed. minizip seeks back to
// complete each local header, so a write lands at the position.
struct ArchiveBuffer {
    std::vector<uint8_t> bytes;
    size_t position = 0;
};

// The opaque pointer is the ArchiveBuffer given to zipOpen2_64; returning it makes it the stream
// the other callbacks receive.
voidpf ZCALLBACK BufferOpen(voidpf opaque, const void*, int) { return opaque; }

uLong ZCALLBACK BufferRead(voidpf, voidpf stream, void* target, uLong size) {
    auto* b = static_cast<ArchiveBuffer*>(stream);
    size_t count = std::min<size_t>(size, b->bytes.size() - std::min(b->position, b->bytes.size()));
    std::memcpy(target, b->bytes.data() + b->position, count);
    b->position += count;
    return uLong(count);
}

uLong ZCALLBACK BufferWrite(voidpf, voidpf stream, const void* source, uLong size) {
    auto* b = static_cast<ArchiveBuffer*>(stream);
    // Grows only when the write passes the end. With 100 bytes held, writing 12 at position 14
    // replaces bytes 14 to 25 and the size stays 100.
    if (b->position + size > b->bytes.size()) b->bytes.resize(b->position + size);
    std::memcpy(b->bytes.data() + b->position, source, size);
    b->position += size;
    return size;
}

ZPOS64_T ZCALLBACK BufferTell(voidpf, voidpf stream) { return static_cast<ArchiveBuffer*>(stream)->position; }

long ZCALLBACK BufferSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* b = static_cast<ArchiveBuffer*>(stream);
    ZPOS64_T base = origin == ZLIB_FILEFUNC_SEEK_SET ? 0
                    : origin == ZLIB_FILEFUNC_SEEK_CUR ? b->position
                                                       : b->bytes.size();
    // Refusing a position past the end means a later write leaves no gap. The end itself is
    // allowed, since appending starts there.
    if (base + offset > b->bytes.size()) return -1;
    b->position = size_t(base + offset);
    return 0;
}

int ZCALLBACK BufferClose(voidpf, voidpf) { return 0; }
int ZCALLBACK BufferError(voidpf, voidpf) { return 0; }

}  // namespace

std::vector<ArchiveMember> ReadFolder(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<ArchiveMember> members;
    for (const fs::path& file : files)
        members.push_back({file.lexically_relative(folder).generic_u8string(), ReadWholeFile(file)});
    return members;
}

std::vector<uint8_t> ZipArchive(const std::vector<ArchiveMember>& members) {
    ArchiveBuffer buffer;
    zlib_filefunc64_def functions{BufferOpen, BufferRead, BufferWrite, BufferTell,
                                  BufferSeek, BufferClose, BufferError, &buffer};
    zipFile zip = zipOpen2_64("", APPEND_STATUS_CREATE, nullptr, &functions);
    if (!zip) throw std::runtime_error("cannot start the archive");
    for (const ArchiveMember& member : members) {
        zip_fileinfo info{};  // no time: the same folder gives the same archive
        const auto size = unsigned(member.bytes.size());
        // The chain stops at the first failing step. An empty file skips the write but is still
        // opened and closed, so it gets its entry.
        bool ok = zipOpenNewFileInZip64(zip, member.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                        Z_BEST_COMPRESSION, 0) == ZIP_OK &&
                  (size == 0 || zipWriteInFileInZip(zip, member.bytes.data(), size) == ZIP_OK) &&
                  zipCloseFileInZip(zip) == ZIP_OK;
        if (!ok) {
            // Frees minizip's handle before the throw; the partial bytes go with the local buffer.
            zipClose(zip, nullptr);
            throw std::runtime_error("cannot add " + member.name + " to the archive");
        }
    }
    // Closing writes the central directory, so the bytes are incomplete until this succeeds.
    if (zipClose(zip, nullptr) != ZIP_OK) throw std::runtime_error("cannot finish the archive");
    // A member of a local is not moved implicitly; without std::move the whole archive would be
    // copied.
    return std::move(buffer.bytes);
}

// u8path reads the name as UTF-8, where a plain path from a narrow string would use the Windows
// code page.
std::vector<uint8_t> ZipFolder(const std::string& folder) { return ZipArchive(ReadFolder(fs::u8path(folder))); }
