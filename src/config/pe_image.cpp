#include "config/pe_image.h"

namespace {

// Little-endian reads that refuse to leave the buffer.
bool Read16(const uint8_t* p, size_t size, size_t at, uint32_t& value) {
    // Testing `at` first keeps `size - at` from wrapping below zero; a test of `at + 2` could
    // itself overflow.
    if (at > size || size - at < 2) return false;
    value = p[at] | (p[at + 1] << 8);
    return true;
}

bool Read32(const uint8_t* p, size_t size, size_t at, uint32_t& value) {
    if (at > size || size - at < 4) return false;
    value = uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16 |
            uint32_t(p[at + 3]) << 24;
    return true;
}

constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr uint32_t kMagicPe32 = 0x10B;
constexpr uint32_t kMagicPe32Plus = 0x20B;
constexpr size_t kFileHeaderSize = 20;
constexpr size_t kSectionEntrySize = 40;
constexpr uint32_t kSecurityDirectory = 4;

// The security data directory gives the certificate table's file offset and
// size; signing tools put the table at the very end of the file, behind any
// appended data. A zero length when the file carries none.
CertificateTableSpan CertificateTable(const uint8_t* file, size_t size, size_t optionalHeader,
                                      uint32_t optionalSize) {
    uint32_t magic = 0;
    if (!Read16(file, size, optionalHeader, magic)) return {};
    size_t countField = magic == kMagicPe32 ? 92 : magic == kMagicPe32Plus ? 108 : 0;
    if (countField == 0) return {};
    uint32_t directoryCount = 0;
    if (countField + 4 > optionalSize || !Read32(file, size, optionalHeader + countField, directoryCount))
        return {};
    size_t entry = countField + 4 + kSecurityDirectory * 8;
    if (directoryCount <= kSecurityDirectory || entry + 8 > optionalSize) return {};
    uint32_t offset = 0, length = 0;
    if (!Read32(file, size, optionalHeader + entry, offset) ||
        !Read32(file, size, optionalHeader + entry + 4, length))
        return {};
    if (offset == 0 || length == 0 || offset > size || size - offset < length) return {};
    return {offset, length};
}

struct PeHeaders {
    size_t optionalHeader = 0;
    uint32_t optionalSize = 0;
    uint32_t sectionCount = 0;
};

bool ReadPeHeaders(const uint8_t* file, size_t size, PeHeaders& headers) {
    uint32_t ntHeaders = 0, signature = 0;
    // The order matters: the offset at 0x3C must be read before anything relative to it. Zero
    // sections are refused because FindAppendedArchive subtracts one from the count.
    if (!Read32(file, size, 0x3C, ntHeaders) || !Read32(file, size, ntHeaders, signature) ||
        signature != kPeSignature || !Read16(file, size, size_t(ntHeaders) + 6, headers.sectionCount) ||
        !Read16(file, size, size_t(ntHeaders) + 20, headers.optionalSize) || headers.sectionCount == 0)
        return false;
    headers.optionalHeader = size_t(ntHeaders) + 4 + kFileHeaderSize;
    return true;
}

}  // namespace

bool HasCertificateTable(const uint8_t* file, size_t size) {
    PeHeaders headers;
    return FindCertificateTable(file, size).length != 0;
}

CertificateTableSpan FindCertificateTable(const uint8_t* file, size_t size) {
    PeHeaders headers;
    if (!ReadPeHeaders(file, size, headers)) return {};
    return CertificateTable(file, size, headers.optionalHeader, headers.optionalSize);
}

ArchiveSpan FindAppendedArchive(const uint8_t* file, size_t size) {
    PeHeaders headers;
    if (!ReadPeHeaders(file, size, headers)) return {};
    const size_t optionalHeader = headers.optionalHeader;
    const uint32_t optionalSize = headers.optionalSize, sectionCount = headers.sectionCount;

    // The section table follows the optional header, whose size differs
    // between PE32 (224 bytes) and PE32+ (240 bytes).
    size_t lastEntry = optionalHeader + optionalSize + (sectionCount - 1) * kSectionEntrySize;
    uint32_t rawSize = 0, rawPointer = 0;
    if (!Read32(file, size, lastEntry + 0x10, rawSize) || !Read32(file, size, lastEntry + 0x14, rawPointer))
        return {};
    uint64_t imageEnd = uint64_t(rawPointer) + rawSize;
    if (imageEnd > size) return {};

    size_t end = size;
    CertificateTableSpan certificates = CertificateTable(file, size, optionalHeader, optionalSize);
    if (certificates.length != 0 && certificates.offset >= imageEnd) end = certificates.offset;
    return {size_t(imageEnd), end - size_t(imageEnd)};
}

std::optional<uint16_t> ExecutableMachine(const uint8_t* file, size_t size) {
    uint32_t ntHeaders = 0, signature = 0, machine = 0;
    if (!file || size < 2 || file[0] != 'M' || file[1] != 'Z') return std::nullopt;
    if (!Read32(file, size, 0x3C, ntHeaders) || !Read32(file, size, ntHeaders, signature) ||
        signature != kPeSignature || !Read16(file, size, size_t(ntHeaders) + 4, machine))
        return std::nullopt;
    return uint16_t(machine);
}
