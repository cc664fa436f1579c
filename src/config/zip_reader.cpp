#include "config/zip_reader.h"

#include <algorithm>
#include <cstring>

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
int ZCALLBACK MemoryError(voidpf, voidpf) { return 0; }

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

std::optional<std::vector<uint8_t>> ZipReader::Read(const std::string& name) {
    if (!handle_) return std::nullopt;
    constexpr int kCaseSensitive = 1;
    if (unzLocateFile(handle_, name.c_str(), kCaseSensitive) != UNZ_OK) return std::nullopt;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(handle_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzOpenCurrentFile(handle_) != UNZ_OK)
        return std::nullopt;

    std::vector<uint8_t> bytes(size_t(info.uncompressed_size));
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
