#include "config/zip_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <minizip/unzip.h>

// minizip reaches its bytes through a table of stream functions; these serve
// them from the memory block, so nothing is copied or written to disk.
namespace {

using MemoryStream = ZipReader::MemoryView;

voidpf ZCALLBACK MemoryOpen(voidpf opaque, const void*, int) { return opaque; }

uLong ZCALLBACK MemoryRead(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* m = static_cast<MemoryStream*>(stream);
    size_t available = m->position < m->size ? m->size - m->position : 0;
    size_t count = size < available ? size : available;
    std::memcpy(buffer, m->data + m->position, count);
    m->position += count;
    m->lastReadShort = count < size;
    return uLong(count);
}

uLong ZCALLBACK MemoryWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK MemoryTell(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->position; }

long ZCALLBACK MemorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* m = static_cast<MemoryStream*>(stream);
    ZPOS64_T base = origin == ZLIB_FILEFUNC_SEEK_SET ? 0
                    : origin == ZLIB_FILEFUNC_SEEK_CUR ? m->position
                                                       : m->size;
    ZPOS64_T target = base + offset;
    if (target > m->size) return -1;
    m->position = size_t(target);
    return 0;
}

int ZCALLBACK MemoryClose(voidpf, voidpf) { return 0; }
// minizip asks after a read that came up short whether the stream failed;
// for a number it reads that way "no" would mean a zero read past the end
// (a cut end record would open as an empty archive). Past the end is an error.
int ZCALLBACK MemoryError(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->lastReadShort ? 1 : 0; }

// The two methods a ZIP tool writes for us.
constexpr uLong kStored = 0;
constexpr uLong kDeflated = 8;
// Deflate's best case: a 258-byte match costs at least two bits (one-bit
// length and distance codes), so no stream inflates to more than 1032
// times its own size.
constexpr ZPOS64_T kMostDeflateRatio = 1032;

}  // namespace

ZipReader::~ZipReader() {
    if (handle_) unzClose(handle_);
}

bool ZipReader::Open(const uint8_t* data, size_t size) {
    if (handle_) unzClose(handle_);
    handle_ = nullptr;
    memory_ = {data, size, 0};
    zlib_filefunc64_def functions{MemoryOpen, MemoryRead, MemoryWrite, MemoryTell,
                                  MemorySeek, MemoryClose, MemoryError, &memory_};
    handle_ = unzOpen2_64("", &functions);
    return handle_ != nullptr;
}

namespace {
// Whether the member's stored data can give its declared size.
bool IsProducibleSize(const unz_file_info64& info, ZPOS64_T dataStart, size_t archiveSize) {
    // The stored data must lie inside the archive.
    if (dataStart > archiveSize || info.compressed_size > archiveSize - dataStart) return false;
    // The buffer is sized from the declared size. Bounded alike on every
    // word size: a 32-bit size_t would cut a size beyond 4 GiB (and a read
    // that stops at the cut size skips the checksum), a 64-bit build would
    // try to allocate whatever the archive says.
    if (info.uncompressed_size > ZipReader::kMostMemberBytes) return false;
    switch (info.compression_method) {
    case kStored:
        return info.uncompressed_size == info.compressed_size;
    case kDeflated:
        // Divided rather than multiplied, so a huge size cannot overflow.
        return info.uncompressed_size / kMostDeflateRatio <= info.compressed_size;
    default:
        return false;
    }
}
}  // namespace

std::optional<std::vector<uint8_t>> ZipReader::Read(const std::string& name) {
    if (!handle_) return std::nullopt;
    constexpr int kCaseSensitive = 1;
    if (unzLocateFile(handle_, name.c_str(), kCaseSensitive) != UNZ_OK) return std::nullopt;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(handle_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzOpenCurrentFile(handle_) != UNZ_OK)
        return std::nullopt;
    // The declared size comes from the archive, not from its data: a size
    // the data cannot produce is a damaged or hostile member, and a buffer
    // that cannot be had is a failed read, not the end of the program.
    std::vector<uint8_t> bytes;
    bool allocated = IsProducibleSize(info, unzGetCurrentFileZStreamPos64(handle_), memory_.size);
    if (allocated) {
        try {
            bytes.resize(size_t(info.uncompressed_size));
        } catch (const std::bad_alloc&) {
            allocated = false;
        }
    }
    if (!allocated) {
        unzCloseCurrentFile(handle_);
        return std::nullopt;
    }
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        unsigned chunk = unsigned(std::min<size_t>(bytes.size() - done, 1u << 30));
        int got = unzReadCurrentFile(handle_, bytes.data() + done, chunk);
        if (got <= 0) {
            ok = false;
            break;
        }
        done += size_t(got);
    }
    // Closing checks the CRC once the whole member has been read.
    if (unzCloseCurrentFile(handle_) != UNZ_OK) ok = false;
    if (!ok) return std::nullopt;
    return bytes;
}

std::vector<std::string> ZipReader::Names() {
    std::vector<std::string> names;
    if (!handle_) return names;
    for (int status = unzGoToFirstFile(handle_); status == UNZ_OK; status = unzGoToNextFile(handle_)) {
        char name[1024];
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(handle_, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK)
            names.emplace_back(name);
    }
    return names;
}
