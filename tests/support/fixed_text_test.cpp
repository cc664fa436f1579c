// Settings text in fixed-width byte fields.
#include "support/fixed_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The capacity counts the closing zero: a field of 8 holds 7 bytes of text.
struct CutCase {
    const char* name;
    std::string value;
    size_t capacity;
    std::string stored;
};

// In the row that must not split, a capacity of 7 leaves 6 bytes: three letters and one pair take
// 5, and the next pair would need 7, so it is dropped whole.
const CutCase kCutCases[] = {
    {"fits", "abc", 8, "abc"},
    {"exactly fills the field", "abcdefg", 8, "abcdefg"},
    {"one byte too long", "abcdefgh", 8, "abcdefg"},
    {"double-byte character kept whole", "ab\xD0\xC7\xB3\xBD", 7, "ab\xD0\xC7\xB3\xBD"},
    {"double-byte character not split", "abc\xD0\xC7\xB3\xBD", 7, "abc\xD0\xC7"},
    {"only a lead byte would fit", "abcde\xD0\xC7", 7, "abcde"},
    {"lead byte at the very end of the text", "ab\xD0", 8, "ab\xD0"},
    {"empty value", "", 1, ""},
};

class FieldCut : public testing::TestWithParam<CutCase> {};

TEST_P(FieldCut, NeverOverrunsAndEndsWithZero) {
    const CutCase& c = GetParam();
    std::string field(c.capacity + 4, '#');  // guard bytes behind the field
    bool whole = CopyToField(field.data(), c.capacity, c.value.c_str());
    EXPECT_EQ(std::string(field.c_str()), c.stored);
    // The result tells whether the whole value was stored; a cut value must give false.
    EXPECT_EQ(whole, c.stored == c.value);
    EXPECT_EQ(field.substr(c.capacity), "####");
}

// GoogleTest takes only letters, digits and underscores in a case name, so the blanks and hyphens
// are replaced.
INSTANTIATE_TEST_SUITE_P(, FieldCut, testing::ValuesIn(kCutCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

}  // namespace
