/*
 * Builds, in memory and byte by byte, an executable image and a ZIP archive with one uncompressed
 * member. A caller appends the archive to the image, whose only section ends exactly where the
 * archive begins.
 */
#include "fuzz/fuzz_package.h"

#include <zlib.h>

namespace {
// Appends the low `width` bytes, lowest first, whatever the host's byte order: Put(zip, 20, 2)
// adds 0x14, 0x00. Higher bytes are dropped.
void Put(std::vector<uint8_t>& out, uint64_t value, int width) {
    for (int i = 0; i < width; ++i) out.push_back(uint8_t(value >> (8 * i)));
}
}  // namespace

std::vector<uint8_t> MinimalImage() {
    constexpr size_t kNtHeaders = 0x40;
    constexpr size_t kOptionalSize = 224;
    // 64 + 4 + 20 + 224 = 312 (0x138), so the field offsets added below stay inside the 0x200-byte
    // image.
    constexpr size_t kSectionTable = kNtHeaders + 4 + 20 + kOptionalSize;
    constexpr size_t kImageEnd = 0x200;
    std::vector<uint8_t> image(kImageEnd, 0);
    image[0] = 'M', image[1] = 'Z';
    image[0x3C] = uint8_t(kNtHeaders);
    image[kNtHeaders] = 'P', image[kNtHeaders + 1] = 'E';
    image[kNtHeaders + 6] = 1;                     // one section
    image[kNtHeaders + 20] = uint8_t(kOptionalSize);
    image[kNtHeaders + 24] = 0x0B, image[kNtHeaders + 25] = 0x01;  // PE32
    // The section's raw data: from 0x100 to the end of the image.
    image[kSectionTable + 0x10] = 0x00, image[kSectionTable + 0x11] = 0x01;  // SizeOfRawData 0x100
    image[kSectionTable + 0x14] = 0x00, image[kSectionTable + 0x15] = 0x01;  // PointerToRawData 0x100
    return image;
}

std::vector<uint8_t> StoredZip(const std::string& name, const uint8_t* bytes, size_t size) {
    uint32_t crc = uint32_t(crc32(0, bytes, uInt(size)));
    std::vector<uint8_t> zip;
    Put(zip, 0x04034b50, 4), Put(zip, 20, 2), Put(zip, 0, 2), Put(zip, 0, 2), Put(zip, 0, 4);
    Put(zip, crc, 4), Put(zip, size, 4), Put(zip, size, 4), Put(zip, name.size(), 2), Put(zip, 0, 2);
    zip.insert(zip.end(), name.begin(), name.end());
    zip.insert(zip.end(), bytes, bytes + size);
    // Taken before the directory record is appended. The end record stores it as an offset from
    // the archive's own start, not from the start of any image before it.
    size_t directory = zip.size();
    Put(zip, 0x02014b50, 4), Put(zip, 20, 2), Put(zip, 20, 2), Put(zip, 0, 2), Put(zip, 0, 2), Put(zip, 0, 4);
    Put(zip, crc, 4), Put(zip, size, 4), Put(zip, size, 4), Put(zip, name.size(), 2), Put(zip, 0, 2);
    Put(zip, 0, 2), Put(zip, 0, 2), Put(zip, 0, 2), Put(zip, 0, 4), Put(zip, 0, 4);
    zip.insert(zip.end(), name.begin(), name.end());
    size_t directorySize = zip.size() - directory;
    Put(zip, 0x06054b50, 4), Put(zip, 0, 2), Put(zip, 0, 2), Put(zip, 1, 2), Put(zip, 1, 2);
    Put(zip, directorySize, 4), Put(zip, directory, 4), Put(zip, 0, 2);
    return zip;
}
