#include "support/fixed_text.h"

#include <cstring>

namespace {
// GBK lead bytes; the byte after one belongs to the same character.
bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// The length `text` has in a field of `capacity` bytes.
size_t FittingLength(const char* text, size_t capacity) {
    size_t limit = capacity - 1;
    size_t length = 0;
    while (text[length]) {
        size_t width = IsLeadByte(static_cast<unsigned char>(text[length])) && text[length + 1] ? 2 : 1;
        if (length + width > limit) break;
        length += width;
    }
    return length;
}
}  // namespace

bool CopyToField(char* field, size_t capacity, const char* source) {
    size_t length = FittingLength(source, capacity);
    std::memcpy(field, source, length);
    field[length] = '\0';
    return source[length] == '\0';
}
