/*
 * Takes the size from the first 24 bytes alone; the header's checksum and all later chunks stay
 * unchecked, so a returned size does not promise a picture that decodes.
 */
#include "config/png_header.h"

#include <cstring>

namespace {
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kHeaderEnd = 8 + 4 + 4 + 8;  // signature, length, type, width and height

uint32_t BigEndian32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
}  // namespace

std::optional<DeclaredSize> PngDeclaredSize(const uint8_t* bytes, size_t size) {
    if (!bytes || size < kHeaderEnd || std::memcmp(bytes, kSignature, sizeof kSignature) != 0) return std::nullopt;
    if (BigEndian32(bytes + 8) != 13 || std::memcmp(bytes + 12, "IHDR", 4) != 0) return std::nullopt;
    uint32_t width = BigEndian32(bytes + 16), height = BigEndian32(bytes + 20);
    // This is also the largest 32-bit int, so the casts below cannot turn a size negative.
    constexpr uint32_t kLargest = 0x7FFFFFFF;
    if (width == 0 || height == 0 || width > kLargest || height > kLargest) return std::nullopt;
    return DeclaredSize{int(width), int(height)};
}
