// MD5 through the platform's advapi32 functions.
#include "support/common.h"

#include <gtest/gtest.h>

namespace {

TEST(PlatformMd5, MatchesRfc1321Vectors) {
    Ccommon common;
    EXPECT_STREQ(common.MD5String(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_STREQ(common.MD5String("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_STREQ(common.MD5String("\xD0\xC7\xB3\xBD\xB4\xAB\xCB\xB5"), "288096c8d6bafa5f0c7a30eeb9486ba3");
    // Eighty digits, more than the 64 bytes of one MD5 block, so the digest depends on state
    // carried from the first block into a second; the shorter inputs above fit in one.
    EXPECT_STREQ(common.MD5String("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
                 "57edf4a22be3c955ac49da2e2107b67a");
}

}  // namespace
