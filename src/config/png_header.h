#pragma once
// The size a PNG picture declares in its header, read without decoding it:
// enough to make a window of the picture's size while the picture decodes.
#include <cstddef>
#include <cstdint>
#include <optional>

struct DeclaredSize {
    int width;
    int height;
};

// Nothing when the bytes do not start like a PNG picture (signature, then an
// IHDR chunk of 13 bytes) or declare a width or height that is zero or
// larger than PNG allows (2^31 - 1).
std::optional<DeclaredSize> PngDeclaredSize(const uint8_t* bytes, size_t size);
