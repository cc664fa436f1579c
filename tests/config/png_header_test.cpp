// The size a PNG declares, read from its first 24 bytes.
#include "config/png_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Signature, IHDR chunk of 13 bytes, then width and height as given (the
// rest of the header does not matter here).
std::vector<uint8_t> Header(uint32_t width, uint32_t height) {
    std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // PNG numbers are big-endian: 640 is written as 0, 0, 2, 0x80. Width lands at bytes 16 to 19,
    // height at 20 to 23.
    for (uint32_t value : {width, height})
        for (int shift : {24, 16, 8, 0}) bytes.push_back(uint8_t(value >> shift));
    bytes.insert(bytes.end(), {8, 6, 0, 0, 0});
    return bytes;
}

TEST(PngDeclaredSize, ReadsTheHeadersWidthAndHeight) {
    // Both temporaries live until the call returns, so the pointer stays valid while it is read.
    auto size = PngDeclaredSize(Header(640, 420).data(), Header(640, 420).size());
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 640);
    EXPECT_EQ(size->height, 420);
    // 29 is the whole of Header: 16 bytes of prefix, 8 of size, 5 of the rest. The width is the
    // largest PNG allows, 2^31 - 1.
    auto largest = PngDeclaredSize(Header(0x7FFFFFFF, 1).data(), 29);
    ASSERT_TRUE(largest);
    EXPECT_EQ(largest->width, 0x7FFFFFFF);
}

TEST(PngDeclaredSize, DeclinesWhatIsNoPngHeaderOrNoUsableSize) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"nothing", {}},
        {"cut inside the size", Header(640, 420)},
        {"another signature", Header(640, 420)},
        {"another first chunk", Header(640, 420)},
        {"a header of another length", Header(640, 420)},
        {"no width", Header(0, 420)},
        {"no height", Header(640, 0)},
        {"wider than PNG allows", Header(0x80000000, 420)},
        {"taller than PNG allows", Header(640, 0xFFFFFFFF)},
    };
    // One byte short of the 24 needed. These edits go by index, so they depend on the order of the
    // list above.
    cases[1].bytes.resize(23);
    cases[2].bytes[1] = 'J';
    cases[3].bytes[12] = 'i';
    cases[4].bytes[11] = 14;
    for (const Case& c : cases) EXPECT_FALSE(PngDeclaredSize(c.bytes.data(), c.bytes.size())) << c.name;
    // A plausible size must not be enough: the null pointer itself has to be checked.
    EXPECT_FALSE(PngDeclaredSize(nullptr, 24));
}

}  // namespace
