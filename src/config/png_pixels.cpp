#include "config/png_pixels.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint64_t kMostPixels = uint64_t(1) << 26;  // 256 MiB of pixels; larger goes to the system
constexpr uint8_t kTruecolour = 2, kTruecolourWithAlpha = 6;

uint32_t BigEndian32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

bool ChunkIs(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// Critical chunks have an upper-case first letter: a reader that does not
// know one cannot show the picture.
bool IsCritical(const uint8_t* type) { return (type[0] & 0x20) == 0; }

bool IsChunkType(const uint8_t* type) {
    return std::all_of(type, type + 4, [](uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

struct Header {
    uint32_t width;
    uint32_t height;
    uint8_t colourType;
};

std::optional<Header> ReadHeader(const uint8_t* data, uint32_t length) {
    if (length != 13) return std::nullopt;
    Header header{BigEndian32(data), BigEndian32(data + 4), data[9]};
    const uint8_t bitDepth = data[8], compression = data[10], filter = data[11], interlace = data[12];
    if (header.width == 0 || header.height == 0 || header.width > 0x7FFFFFFF || header.height > 0x7FFFFFFF)
        return std::nullopt;
    if (uint64_t(header.width) * header.height > kMostPixels) return std::nullopt;
    if (bitDepth != 8 || compression != 0 || filter != 0 || interlace != 0) return std::nullopt;
    if (header.colourType != kTruecolour && header.colourType != kTruecolourWithAlpha) return std::nullopt;
    return header;
}

// The file's chunks checked, its header read and its pixel data found
// (the IDAT chunks' contents, in order).
struct Layout {
    Header header;
    std::vector<std::pair<const uint8_t*, uint32_t>> pixelData;
};

std::optional<Layout> ReadLayout(const uint8_t* bytes, size_t size) {
    if (!bytes || size < sizeof kSignature || std::memcmp(bytes, kSignature, sizeof kSignature) != 0)
        return std::nullopt;
    std::optional<Header> header;
    Layout layout{};
    bool pixelDataBegun = false, pixelDataEnded = false;  // its chunks must follow each other
    for (size_t at = sizeof kSignature;;) {
        if (size - at < 12) return std::nullopt;  // length, type and CRC at least
        const uint32_t length = BigEndian32(bytes + at);
        const uint8_t* type = bytes + at + 4;
        const uint8_t* data = type + 4;
        if (length > 0x7FFFFFFF || length > size - at - 12 || !IsChunkType(type)) return std::nullopt;
        if (BigEndian32(data + length) != uint32_t(crc32(crc32(0, nullptr, 0), type, uInt(length) + 4)))
            return std::nullopt;
        at += 12 + size_t(length);
        if (!header) {
            // The header comes first, or this is no PNG.
            if (!ChunkIs(type, "IHDR") || !(header = ReadHeader(data, length))) return std::nullopt;
        } else if (ChunkIs(type, "IDAT")) {
            if (pixelDataEnded) return std::nullopt;
            pixelDataBegun = true;
            if (length > 0) layout.pixelData.emplace_back(data, length);
            continue;
        } else if (ChunkIs(type, "IEND")) {
            break;
        } else if (ChunkIs(type, "tRNS") && header->colourType == kTruecolour) {
            return std::nullopt;  // a colour key: left to the system's decoder
        } else if (IsCritical(type) && !ChunkIs(type, "PLTE")) {
            return std::nullopt;  // a suggested palette is allowed, and not needed
        }
        pixelDataEnded = pixelDataBegun;
    }
    if (!header || layout.pixelData.empty()) return std::nullopt;
    layout.header = *header;
    return layout;
}

uint8_t Paeth(int left, int up, int upLeft) {
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left), toUp = std::abs(estimate - up), toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) return uint8_t(left);
    return uint8_t(toUp <= toUpLeft ? up : upLeft);
}

// Undoes a row's filter in place, given the row above (unfiltered; zero
// above the first). The first pixel of a row has no left neighbour (zero).
bool Unfilter(uint8_t filter, uint8_t* row, const uint8_t* up, size_t rowBytes, size_t pixelBytes) {
    const size_t first = std::min(pixelBytes, rowBytes);
    switch (filter) {
        case 0:
            return true;
        case 1:
            for (size_t i = first; i < rowBytes; ++i) row[i] = uint8_t(row[i] + row[i - pixelBytes]);
            return true;
        case 2:
            for (size_t i = 0; i < rowBytes; ++i) row[i] = uint8_t(row[i] + up[i]);
            return true;
        case 3:
            for (size_t i = 0; i < first; ++i) row[i] = uint8_t(row[i] + up[i] / 2);
            for (size_t i = first; i < rowBytes; ++i) row[i] = uint8_t(row[i] + (row[i - pixelBytes] + up[i]) / 2);
            return true;
        case 4:
            for (size_t i = 0; i < first; ++i) row[i] = uint8_t(row[i] + up[i]);  // Paeth(0, up, 0)
            for (size_t i = first; i < rowBytes; ++i)
                row[i] = uint8_t(row[i] + Paeth(row[i - pixelBytes], up[i], up[i - pixelBytes]));
            return true;
        default:
            return false;
    }
}

// The pixel data's zlib stream, inflated a row at a time across its chunks.
class RowInflater {
public:
    explicit RowInflater(const Layout& layout) : chunks_(layout.pixelData) { ready_ = inflateInit(&stream_) == Z_OK; }
    ~RowInflater() {
        if (ready_) inflateEnd(&stream_);
    }
    RowInflater(const RowInflater&) = delete;
    RowInflater& operator=(const RowInflater&) = delete;

    // Exactly `size` bytes more into `out`.
    bool Next(uint8_t* out, size_t size) {
        if (!ready_) return false;
        stream_.next_out = out;
        stream_.avail_out = uInt(size);
        while (stream_.avail_out > 0) {
            if (stream_.avail_in == 0) {
                if (nextChunk_ == chunks_.size()) return false;
                stream_.next_in = const_cast<Bytef*>(chunks_[nextChunk_].first);
                stream_.avail_in = chunks_[nextChunk_].second;
                ++nextChunk_;
            }
            const int result = inflate(&stream_, Z_NO_FLUSH);
            if (result == Z_STREAM_END) {
                ended_ = true;
                return stream_.avail_out == 0;
            }
            if (result != Z_OK) return false;
        }
        return true;
    }

    // Whether the stream ends here, its checksum sound, and nothing of the
    // pixel data follows it: no byte of the chunk read last, no chunk after
    // it (the checksum may come in a chunk of its own).
    bool EndsHere() {
        uint8_t extra = 0;
        return !Next(&extra, 1) && ended_ && stream_.avail_out == 1 && stream_.avail_in == 0 &&
               nextChunk_ == chunks_.size();
    }

private:
    z_stream stream_{};
    bool ready_ = false;
    bool ended_ = false;
    const std::vector<std::pair<const uint8_t*, uint32_t>>& chunks_;
    size_t nextChunk_ = 0;
};

}  // namespace

bool ReadCommonPng(const uint8_t* bytes, size_t size, const PngPixelTarget& target) {
    std::optional<Layout> layout = ReadLayout(bytes, size);
    if (!layout) return false;
    const Header& header = layout->header;
    uint8_t* out = target(int(header.width), int(header.height));
    if (!out) return false;

    // Two rows at a time, so only the target's memory is as large as the
    // picture. A row can be a quarter of a gigabyte: one that cannot be had
    // is a picture not read.
    const size_t pixelBytes = header.colourType == kTruecolourWithAlpha ? 4 : 3;
    const size_t rowBytes = size_t(header.width) * pixelBytes;
    std::vector<uint8_t> current, previous;
    try {
        current.resize(1 + rowBytes);
        previous.resize(1 + rowBytes, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    RowInflater inflater(*layout);
    for (uint32_t y = 0; y < header.height; ++y) {
        if (!inflater.Next(current.data(), current.size()) ||
            !Unfilter(current[0], current.data() + 1, previous.data() + 1, rowBytes, pixelBytes))
            return false;
        const uint8_t* in = current.data() + 1;
        for (uint32_t x = 0; x < header.width; ++x, in += pixelBytes, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = pixelBytes == 4 ? in[3] : 0xFF;
        }
        current.swap(previous);
    }
    return inflater.EndsHere();
}

std::optional<PngPixels> ReadCommonPng(const uint8_t* bytes, size_t size) {
    PngPixels pixels;
    const bool read = ReadCommonPng(bytes, size, [&pixels](int width, int height) {
        pixels.width = width;
        pixels.height = height;
        pixels.bgra.resize(size_t(width) * size_t(height) * 4);
        return pixels.bgra.data();
    });
    if (!read) return std::nullopt;
    return pixels;
}
