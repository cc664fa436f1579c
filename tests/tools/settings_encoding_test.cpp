// The settings text as pack hands it to the program: GBK, converted from
// UTF-8 where an editor saved that, refused with its line where it is
// neither. Runs natively (iconv) and under Wine (the code-page API).
#include "settings_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "星辰" in both encodings, and a character GBK lacks (U+1F600).
const std::string kStarsGbk = "\xD0\xC7\xB3\xBD";
const std::string kStarsUtf8 = "\xE6\x98\x9F\xE8\xBE\xB0";
const std::string kSmileUtf8 = "\xF0\x9F\x98\x80";
const std::string kMark = "\xEF\xBB\xBF";

struct EncodingCase {
    const char* name;
    std::string text;
    SettingsText::Result result;
    std::string bytes;    // kUnchanged, kConverted: what the archive gets
    int line = 0;              // kUnreadable
    const char* problem = "";  // kUnreadable: part of the message
};

void PrintTo(const EncodingCase& c, std::ostream* out) { *out << c.name; }

const EncodingCase kCases[] = {
    {"plain ASCII", "[global]\r\ntitle=Stars\r\n", SettingsText::kUnchanged, "[global]\r\ntitle=Stars\r\n"},
    {"GBK", "[global]\r\ntitle=" + kStarsGbk + "\r\n", SettingsText::kUnchanged,
     "[global]\r\ntitle=" + kStarsGbk + "\r\n"},
    {"UTF-8", "[global]\r\ntitle=" + kStarsUtf8 + "\r\n", SettingsText::kConverted,
     "[global]\r\ntitle=" + kStarsGbk + "\r\n"},
    {"UTF-8 with a byte-order mark", kMark + "[global]\ntitle=" + kStarsUtf8 + "\n", SettingsText::kConverted,
     "[global]\ntitle=" + kStarsGbk + "\n"},
    // The mark would become part of the first section's name.
    {"ASCII behind a byte-order mark", kMark + "[global]\n", SettingsText::kConverted, "[global]\n"},
    {"UTF-8 with a character GBK lacks", "[global]\ntitle=" + kStarsUtf8 + "\ncloseMsg=bye " + kSmileUtf8 + "\n",
     SettingsText::kUnreadable, "", 3, "(U+1F600) has no GBK form"},
    {"a line that is neither", "[global]\ntitle=\xFF\xFE\n", SettingsText::kUnreadable, "", 2,
     "neither GBK nor UTF-8"},
    {"a character cut at the end", "[global]\ntitle=" + kStarsGbk.substr(0, 1), SettingsText::kUnreadable, "", 2,
     "neither GBK nor UTF-8"},
    {"UTF-8 and GBK lines mixed",
     "[global]\ntitle=" + kStarsUtf8.substr(0, 3) + "\nx=1\ncloseMsg=" + kStarsGbk + "\n",
     SettingsText::kUnreadable, "", 2, "is UTF-8, but line 4 is GBK"},
    {"UTF-16 with its mark", std::string("\xFF\xFE[\0g\0l\0o\0b\0a\0l\0]\0", 18), SettingsText::kUnreadable, "",
     1, "is UTF-16 (\"Unicode\" in Notepad)"},
    {"UTF-16 big-endian without a mark", std::string("\0[\0g\0]", 6), SettingsText::kUnreadable, "", 1,
     "is UTF-16"},
    {"GBK opened and saved as UTF-8", "[global]\nx=1\ntitle=\xEF\xBF\xBD\xEF\xBF\xBD\n", SettingsText::kUnreadable,
     "", 3, "U+FFFD: an editor opened this GBK text as UTF-8"},
    {"a byte-order mark before GBK", kMark + "[global]\ntitle=" + kStarsGbk + "\n", SettingsText::kUnreadable, "",
     2, "not UTF-8, though the text starts with"},
};

class SettingsEncoding : public testing::TestWithParam<EncodingCase> {};

TEST_P(SettingsEncoding, GivesTheProgramGbkOrNamesTheLine) {
    const EncodingCase& c = GetParam();
    SettingsText text = ToProgramEncoding(c.text);
    ASSERT_EQ(text.result, c.result) << text.line << ": " << text.problem;
    if (c.result == SettingsText::kUnreadable) {
        EXPECT_EQ(text.line, c.line);
        EXPECT_NE(text.problem.find(c.problem), std::string::npos) << text.problem;
        EXPECT_TRUE(text.bytes.empty());
    } else {
        EXPECT_EQ(text.bytes, c.bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(, SettingsEncoding, testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

TEST(SettingsDisplay, ShowsSettingsValuesAsUtf8) {
    EXPECT_EQ(DisplayText("title " + kStarsGbk), "title " + kStarsUtf8);
    EXPECT_EQ(DisplayText("a\xFF" "b"), "a\\xFFb") << "bytes that are not GBK";
}

}  // namespace
