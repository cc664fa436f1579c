/*
 * Keeps a picture as one flat run of four-byte pixels, so that a codec can treat the vector's
 * memory as raw RGBA bytes.
 */
#pragma once
// A decoded picture: straight (not premultiplied) RGBA, rows top-down.
#include <cstddef>
#include <cstdint>
#include <vector>

struct Rgba {
    // The order of these fields is the byte order libpng is given; changing it would swap colours.
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Rgba& o) const { return !(*this == o); }
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;

    Picture() = default;
    // Sizes must not be negative. Without a fill the picture starts fully transparent.
    Picture(int w, int h, Rgba fill = {}) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Does not check its range; test with Contains first where x or y may lie outside. At width
    // 10, At(3, 2) is pixel 23.
    Rgba& At(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    const Rgba& At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

static_assert(sizeof(Rgba) == 4, "pixels are handed to codecs as RGBA bytes");
