#pragma once
// Copying settings text into fixed-width byte fields.
#include <cstddef>

// Copies `source` into `field` (capacity bytes, capacity >= 1) and always
// ends it with a zero. A value that does not fit is cut at the last whole
// character: a GBK double-byte character is never split. Returns false when
// the value was cut.
bool CopyToField(char* field, size_t capacity, const char* source);

template <size_t N>
bool CopyToField(char (&field)[N], const char* source) {
    return CopyToField(field, N, source);
}
