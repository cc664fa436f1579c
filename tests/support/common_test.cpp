// MD5 hex digests used to sign account requests.
#include "support/common.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DigestCase {
    const char* name;
    const char* text;
    const char* hex;
};

// The last text has 80 bytes, more than MD5's block of 64, so the digest has to carry its state
// from one block to the next.
const DigestCase kDigests[] = {
    {"empty", "", "d41d8cd98f00b204e9800998ecf8427e"},
    {"abc", "abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"alphabet", "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"GBK bytes unconverted", "\xD0\xC7\xB3\xBD\xB4\xAB\xCB\xB5", "288096c8d6bafa5f0c7a30eeb9486ba3"},
    {"longer than one block",
     "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

class Md5Vectors : public testing::TestWithParam<DigestCase> {};

TEST_P(Md5Vectors, MatchRfc1321) {
    Ccommon common;
    EXPECT_STREQ(common.MD5String(GetParam().text), GetParam().hex);
}

// GoogleTest accepts only letters, digits and underscores in a name and wants each one unique.
// Three letters and the index give both: "GBK bytes unconverted" becomes "GBK3".
INSTANTIATE_TEST_SUITE_P(, Md5Vectors, testing::ValuesIn(kDigests),
                         [](const auto& info) { return std::string(info.param.name).substr(0, 3) + std::to_string(info.index); });

TEST(Ccommon, ResultsShareOneBuffer) {
    Ccommon first, second;
    const char* a = first.MD5String("abc");
    // The text must be copied before the next call, even one on another object: afterwards the
    // pointer reads the digest of the empty text, while the copy keeps that of "abc".
    std::string copy = a;
    const char* b = second.MD5String("");
    EXPECT_EQ(a, b);
    EXPECT_STREQ(a, "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_NE(copy, a);
}

// Each byte gives two lower-case digits with its leading zero kept, so 0x0F is "0f"; a length of 0
// gives an empty text.
TEST(Ccommon, HexStringWritesHighHalfFirst) {
    const unsigned char bytes[] = {0x00, 0x0F, 0xA5, 0xFF};
    Ccommon common;
    EXPECT_STREQ(common.HexString(bytes, 4), "000fa5ff");
    EXPECT_STREQ(common.HexString(bytes, 0), "");
}

}  // namespace
