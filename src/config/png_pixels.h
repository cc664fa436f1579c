#pragma once
// The pixels of a PNG picture of the kind skins are made of, read with
// zlib alone: 8 bits per channel, truecolour with or without alpha, not
// interlaced. That is quicker than loading the system's decoder for the
// game window's first pictures; everything else is left to that decoder.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Memory for `width` x `height` pixels of four bytes, blue, green, red and
// alpha (straight), rows top first and width * 4 bytes apart; null declines.
using PngPixelTarget = std::function<uint8_t*(int width, int height)>;

// Reads the picture into the memory `target` gives once every chunk of the
// file has been checked (the pixel data is inflated into it after). False
// when the bytes are not such a picture, or not a sound one: another colour
// type or bit depth, interlacing, a colour key (tRNS) on truecolour, an
// unknown critical chunk, a damaged chunk (type, length or CRC), pixel data
// in chunks that do not follow each other, more than 2^26 pixels (the
// target is not asked in all these cases); or pixel data that does not
// inflate to exactly the rows declared, with nothing after its zlib stream,
// or carries an unknown row filter (what was written to the target then is
// no picture).
bool ReadCommonPng(const uint8_t* bytes, size_t size, const PngPixelTarget& target);

struct PngPixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgra;  // as the target above
};

// The same into memory of its own.
std::optional<PngPixels> ReadCommonPng(const uint8_t* bytes, size_t size);
