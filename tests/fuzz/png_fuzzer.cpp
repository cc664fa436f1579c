// The program's own PNG reader over arbitrary bytes: whatever it accepts
// fills exactly the memory it asked for, and the two forms agree.
#include <cstdint>
#include <cstring>

#include "config/png_pixels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> target;
    int width = 0, height = 0;
    const bool read = ReadCommonPng(data, size, [&](int w, int h) {
        if (w <= 0 || h <= 0 || uint64_t(w) * uint64_t(h) > (uint64_t(1) << 26)) __builtin_trap();
        width = w;
        height = h;
        target.resize(size_t(w) * size_t(h) * 4);
        return target.data();
    });
    std::optional<PngPixels> pixels = ReadCommonPng(data, size);
    if (read != pixels.has_value()) __builtin_trap();
    if (pixels && (pixels->width != width || pixels->height != height || pixels->bgra != target)) __builtin_trap();
    return 0;
}
