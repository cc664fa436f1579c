// The common PNG read with zlib alone: every row filter undone, the
// colour types it takes, and what it leaves to the system's decoder.
#include "config/png_pixels.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Appends in big-endian order, as PNG stores its numbers: 13 becomes 0, 0, 0, 13.
void Put32(Bytes& out, uint32_t value) {
    for (int shift : {24, 16, 8, 0}) out.push_back(uint8_t(value >> shift));
}

// The length counts the data alone, while the CRC covers type and data but not the length. An
// empty chunk such as IEND therefore takes 4 + 4 + 4 = 12 bytes, which the tests below count on
// when they cut from the end.
void PutChunk(Bytes& out, const char* type, const Bytes& data) {
    Put32(out, uint32_t(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    Put32(out, uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
}

// The two zeros are the compression and filter methods, the only values PNG defines. The defaults
// give the kind of header the reader takes; other depths and interlacing are passed in to be
// refused.
Bytes Header(uint32_t width, uint32_t height, uint8_t colourType, uint8_t bitDepth = 8, uint8_t interlace = 0) {
    Bytes data;
    Put32(data, width);
    Put32(data, height);
    data.insert(data.end(), {bitDepth, colourType, 0, 0, interlace});
    return data;
}

Bytes Compressed(const Bytes& raw) {
    // Goes in as the room available and comes back as the bytes written, hence the resize after
    // the call. The result is a zlib stream, so its last 4 bytes are the Adler-32 checksum.
    uLongf size = compressBound(uLong(raw.size()));
    Bytes out(size);
    EXPECT_EQ(compress(out.data(), &size, raw.data(), uLong(raw.size())), Z_OK);
    out.resize(size);
    return out;
}

// A picture as an encoder writes it: rows of `channels` bytes per pixel,
// each row filtered with its own filter type (0 none, 1 sub, 2 up,
// 3 average, 4 Paeth), as the PNG rules define them.
struct Picture {
    uint32_t width;
    uint32_t height;
    int channels;  // 3 truecolour, 4 with alpha
    Bytes pixels;  // unfiltered, R G B (A), rows top first

    // Here i counts bytes within the row, not pixels, and nothing checks either index.
    uint8_t At(uint32_t y, size_t i) const { return pixels[y * width * channels + i]; }

    // Row y uses filters[y % size], so a short list repeats down the picture and an empty one is
    // not allowed. Each row gains one leading filter byte: 3 x 2 pixels of 4 channels give 2 * (1
    // + 12) = 26 bytes.
    Bytes Filtered(const std::vector<uint8_t>& filters) const {
        const size_t rowBytes = size_t(width) * channels;
        Bytes raw;
        for (uint32_t y = 0; y < height; ++y) {
            const uint8_t filter = filters[y % filters.size()];
            raw.push_back(filter);
            for (size_t i = 0; i < rowBytes; ++i) {
                // Neighbours are the same channel of the nearby pixel, so left is `channels` bytes
                // back. Outside the picture they count as 0.
                const int left = i >= size_t(channels) ? At(y, i - channels) : 0;
                const int up = y > 0 ? At(y - 1, i) : 0;
                const int upLeft = y > 0 && i >= size_t(channels) ? At(y - 1, i - channels) : 0;
                int predicted = 0;
                if (filter == 1) predicted = left;
                if (filter == 2) predicted = up;
                // The sum is taken in int: 200 and 100 give 150, where an 8-bit sum would have
                // wrapped to 44 and given 22.
                if (filter == 3) predicted = (left + up) / 2;
                if (filter == 4) {
                    const int p = left + up - upLeft;
                    const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
                    // The order of the comparisons settles ties: left first, then up, then upLeft.
                    // The reader must use the same order or its rows drift from here on.
                    predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
                }
                // The difference wraps modulo 256: 10 with a prediction of 200 is stored as 66,
                // and the reader gets 66 + 200 = 266, which is 10 again. Predictions come from the
                // unfiltered pixels, which the reader has rebuilt by the time it needs them.
                raw.push_back(uint8_t(At(y, i) - predicted));
            }
        }
        return raw;
    }

    // The straight BGRA the reader gives.
    Bytes Bgra() const {
        Bytes out;
        for (size_t p = 0; p < size_t(width) * height; ++p) {
            const uint8_t* in = &pixels[p * channels];
            // Swaps red and blue, keeps alpha as it is without multiplying the colours by it, and
            // makes three-channel pixels opaque.
            out.insert(out.end(), {in[2], in[1], in[0], channels == 4 ? in[3] : uint8_t(0xFF)});
        }
        return out;
    }
};

// Values that make each predictor matter: no row or column repeats.
Picture Varied(uint32_t width, uint32_t height, int channels) {
    // The bytes are computed rather than random, so a failure repeats exactly.
    Picture picture{width, height, channels, {}};
    for (size_t i = 0; i < size_t(width) * height * channels; ++i)
        picture.pixels.push_back(uint8_t((i * 97 + (i / 5) * 31 + (i % 7) * 200) & 0xFF));
    return picture;
}

const char kSignature[] = "\x89PNG\r\n\x1A\n";

// Writes the chunks in the order given, each with a correct CRC, and checks nothing else. Tests
// can thus build a file that is wrong in one respect while its checksums hold.
Bytes Png(const Bytes& header, const std::vector<std::pair<const char*, Bytes>>& chunks) {
    // The length is explicit because the array also holds the literal's closing zero.
    Bytes out(kSignature, kSignature + 8);
    PutChunk(out, "IHDR", header);
    for (const auto& [type, data] : chunks) PutChunk(out, type, data);
    return out;
}

Bytes CommonPng(const Picture& picture, const std::vector<uint8_t>& filters) {
    return Png(Header(picture.width, picture.height, picture.channels == 4 ? 6 : 2),
               {{"IDAT", Compressed(picture.Filtered(filters))}, {"IEND", {}}});
}

struct ReadCase {
    const char* name;
    int channels;
    std::vector<uint8_t> filters;  // by row, repeating
};

class ReadsTheCommonPng : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadsTheCommonPng, IntoStraightBgraRows) {
    const ReadCase& c = GetParam();
    // Six rows are one more than the longest filter list. With {4, 3, 2, 1, 0} Paeth runs on row
    // 0, where there is no row above, and again on row 5, where there is.
    const Picture picture = Varied(7, 6, c.channels);
    const Bytes png = CommonPng(picture, c.filters);
    std::optional<PngPixels> read = ReadCommonPng(png.data(), png.size());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width, 7);
    EXPECT_EQ(read->height, 6);
    EXPECT_EQ(read->bgra, picture.Bgra());
}

INSTANTIATE_TEST_SUITE_P(, ReadsTheCommonPng,
                         testing::Values(ReadCase{"AlphaUnfiltered", 4, {0}}, ReadCase{"AlphaSub", 4, {1}},
                                         ReadCase{"AlphaUp", 4, {2}}, ReadCase{"AlphaAverage", 4, {3}},
                                         ReadCase{"AlphaPaeth", 4, {4}}, ReadCase{"AlphaEveryFilter", 4, {4, 3, 2, 1, 0}},
                                         ReadCase{"OpaqueEveryFilter", 3, {0, 1, 2, 3, 4}}),
                         [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// Paeth's tie between the pixel above and the one above left goes to the
// pixel above: left 50, above 200, above left 100 (estimate 150).
TEST(ReadCommonPng, PaethBreaksATieTowardsThePixelAbove) {
    // Only red varies: 100, 200 over 50, 77. The last pixel is stored as 77 - 200, which wraps to
    // 133. A reader that chose the pixel above left would get 133 + 100 = 233 instead of 77.
    Picture picture{2, 2, 4, {100, 0, 0, 255, 200, 0, 0, 255, 50, 0, 0, 255, 77, 0, 0, 255}};
    const Bytes png = CommonPng(picture, {4});
    std::optional<PngPixels> read = ReadCommonPng(png.data(), png.size());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->bgra, picture.Bgra());
}

TEST(ReadCommonPng, TakesSplitPixelDataAndSkipsWhatItNeedNotRead) {
    const Picture picture = Varied(5, 4, 4);
    const Bytes data = Compressed(picture.Filtered({4}));
    // The three IDAT chunks below join into one zlib stream, so neither cut may matter to the
    // reader. The middle piece ends 4 bytes before the stream does, so half must not lie beyond
    // that point.
    const size_t half = data.size() / 2;
    // The stream's checksum in a chunk of its own, as an encoder may flush it.
    const Bytes png = Png(Header(5, 4, 6), {{"gAMA", {0, 0, 0xB1, 0x8F}},
                                            {"PLTE", {1, 2, 3}},  // a suggested palette
                                            {"IDAT", Bytes(data.begin(), data.begin() + half)},
                                            {"IDAT", Bytes(data.begin() + half, data.end() - 4)},
                                            {"IDAT", Bytes(data.end() - 4, data.end())},
                                            {"tEXt", {'a', 0, 'b'}},
                                            {"IEND", {}}});
    std::optional<PngPixels> read = ReadCommonPng(png.data(), png.size());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->bgra, picture.Bgra());
}

// Each of these is left to the system's decoder: nothing is read.
TEST(ReadCommonPng, LeavesEverythingElseToTheSystemsDecoder) {
    const Picture picture = Varied(3, 2, 4);
    const Bytes rows = picture.Filtered({0});
    const Bytes data = Compressed(rows);
    const Bytes good = CommonPng(picture, {0});
    // Must hold first: if the plain picture were not read, the refusals below would prove nothing.
    ASSERT_TRUE(ReadCommonPng(good.data(), good.size())) << "the baseline is read";

    Bytes badCrc = good;
    // IEND fills the last 12 bytes, so the 13th from the end is the last byte of the IDAT chunk's
    // CRC.
    badCrc[good.size() - 13] ^= 1;  // the pixel data's CRC, the data itself sound
    Bytes badSignature = good;
    badSignature[1] = 'Q';
    Bytes badFilter = rows;
    // The first byte of the rows is row 0's filter type, and 4 is the highest one defined.
    badFilter[0] = 5;
    // Both are compressed afresh below, so their streams and CRCs are sound and only the row total
    // is wrong: 25 or 27 bytes instead of 26.
    Bytes shortRows(rows.begin(), rows.end() - 1), longRows = rows;
    longRows.push_back(0);
    Bytes truncatedZlib(data.begin(), data.end() - 4);  // the Adler-32 gone
    Bytes withTrailer = data;
    withTrailer.push_back(0);

    // For the unsupported formats the compressed size matches what the header calls for, such as 2
    // * (1 + 3) = 8 bytes for 3 x 2 grey, 14 with alpha and 50 at 16 bits. The refusal then has to
    // come from the format and not from a wrong length. The two cuts remove IEND alone (12 bytes),
    // or IEND and half of the CRC before it (14 bytes).
    const struct {
        const char* what;
        Bytes png;
    } cases[] = {
        {"a palette picture", Png(Header(3, 2, 3), {{"PLTE", {0, 0, 0}}, {"IDAT", Compressed(Bytes(8, 0))}, {"IEND", {}}})},
        {"grey", Png(Header(3, 2, 0), {{"IDAT", Compressed(Bytes(8, 0))}, {"IEND", {}}})},
        {"grey with alpha", Png(Header(3, 2, 4), {{"IDAT", Compressed(Bytes(14, 0))}, {"IEND", {}}})},
        {"16 bits a channel", Png(Header(3, 2, 6, 16), {{"IDAT", Compressed(Bytes(50, 0))}, {"IEND", {}}})},
        {"interlaced", Png(Header(3, 2, 6, 8, 1), {{"IDAT", data}, {"IEND", {}}})},
        {"a colour key on truecolour",
         Png(Header(3, 2, 2), {{"tRNS", {0, 1, 0, 2, 0, 3}}, {"IDAT", Compressed(Bytes(20, 0))}, {"IEND", {}}})},
        {"an unknown critical chunk", Png(Header(3, 2, 6), {{"IDAT", data}, {"ZZZZ", {}}, {"IEND", {}}})},
        {"a chunk type that is not four letters", Png(Header(3, 2, 6), {{"IDAT", data}, {"te1t", {}}, {"IEND", {}}})},
        {"pixel data in chunks apart",
         Png(Header(3, 2, 6), {{"IDAT", Bytes(data.begin(), data.begin() + 4)},
                               {"tEXt", {'a', 0, 'b'}},
                               {"IDAT", Bytes(data.begin() + 4, data.end())},
                               {"IEND", {}}})},
        {"a byte after the zlib stream", Png(Header(3, 2, 6), {{"IDAT", withTrailer}, {"IEND", {}}})},
        {"a chunk after the zlib stream's end", Png(Header(3, 2, 6), {{"IDAT", data}, {"IDAT", {0}}, {"IEND", {}}})},
        {"a chunk after the chunk with the stream's checksum",
         Png(Header(3, 2, 6), {{"IDAT", Bytes(data.begin(), data.end() - 4)},
                               {"IDAT", Bytes(data.end() - 4, data.end())},
                               {"IDAT", {0}},
                               {"IEND", {}}})},
        {"a damaged CRC", badCrc},
        {"no PNG signature", badSignature},
        {"no header first", [&] {
             // Built by hand because Png() puts the header first whatever it is given.
             Bytes out(kSignature, kSignature + 8);
             PutChunk(out, "IDAT", data);
             PutChunk(out, "IHDR", Header(3, 2, 6));
             PutChunk(out, "IEND", {});
             return out;
         }()},
        {"cut inside a chunk", Bytes(good.begin(), good.end() - 14)},
        {"no end chunk", Bytes(good.begin(), good.end() - 12)},
        {"no pixel data", Png(Header(3, 2, 6), {{"IEND", {}}})},
        {"rows one byte short", Png(Header(3, 2, 6), {{"IDAT", Compressed(shortRows)}, {"IEND", {}}})},
        {"rows one byte long", Png(Header(3, 2, 6), {{"IDAT", Compressed(longRows)}, {"IEND", {}}})},
        {"a damaged zlib stream", Png(Header(3, 2, 6), {{"IDAT", truncatedZlib}, {"IEND", {}}})},
        {"an unknown row filter", Png(Header(3, 2, 6), {{"IDAT", Compressed(badFilter)}, {"IEND", {}}})},
        {"zero width", Png(Header(0, 2, 6), {{"IDAT", data}, {"IEND", {}}})},
        {"more pixels than it takes", Png(Header(8193, 8193, 6), {{"IDAT", data}, {"IEND", {}}})},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ReadCommonPng(c.png.data(), c.png.size())) << c.what;
    }
    EXPECT_FALSE(ReadCommonPng(nullptr, 0));
}

// A chunk length that points past the end, or past 2^31 - 1, is refused
// before anything is read behind it.
TEST(ReadCommonPng, RefusesChunkLengthsBeyondTheBytes) {
    const Bytes good = CommonPng(Varied(2, 2, 4), {0});
    // The upper values test sums that wrap in 32 bits: 0xFFFFFFF4 plus the 12 bytes around a
    // chunk's data is 0, and 0xFFFFFFFF plus 12 is 11, so either could pass for a chunk that fits.
    for (uint32_t length : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFF4u, 0xFFFFFFFFu}) {
        Bytes png = good;
        // 8 bytes of signature, then the header chunk with 12 bytes around its 13 of data: the
        // next length starts at 33. The chunk's CRC can stay, since it does not cover the length.
        const size_t idat = 8 + 12 + 13;  // the length of the chunk after the header
        for (int i = 0; i < 4; ++i) png[idat + i] = uint8_t(length >> (24 - 8 * i));
        EXPECT_FALSE(ReadCommonPng(png.data(), png.size())) << length;
    }
}

}  // namespace
