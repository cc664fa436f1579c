// The side windows' arithmetic and the title rewrite of a server switch.
#include "game/side_window_rules.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(GmChatLayout, ThePackagedSkinsPlaceFrameCloseButtonAndPage) {
    EXPECT_EQ(GmChatWindowSize(), (LayoutPoint{438, 413}));
    EXPECT_EQ(GmChatPageRect(), (LayoutRect{2, 28, 436, 411}));
    // The packaged close button: x -28, y 0, a 28 x 26 picture.
    GameButtonItem close;
    close.x = -28;
    close.y = 0;
    GamePicItem picture;
    picture.width = 28;
    picture.height = 26;
    EXPECT_EQ(GmChatCloseButtonRect(close, picture), (LayoutRect{404, 2, 432, 28}));
    // Centred by the work area's right and bottom edges (truncating).
    EXPECT_EQ(GmChatWindowRect({0, 0, 1920, 1040}), (LayoutRect{741, 313, 1179, 726}));
    EXPECT_EQ(GmChatWindowRect({60, 40, 1921, 1081}), (LayoutRect{741, 334, 1179, 747}));
    EXPECT_EQ(GmChatWindowRect({0, 0, 300, 200}).left, -69) << "a small screen: toward zero";
}

struct NamingCase {
    const char* name;
    int x, width, maxCharWidth, characters;
    NamedButton expected;
};

class GmNaming : public testing::TestWithParam<NamingCase> {};

TEST_P(GmNaming, TheRightEdgeStays) {
    const NamingCase& c = GetParam();
    GameButtonItem item;
    item.x = c.x;
    item.width = c.width;
    NamedButton named = NamedGmButton(item, c.maxCharWidth, c.characters);
    EXPECT_EQ(named.width, c.expected.width) << c.name;
    EXPECT_EQ(named.x, c.expected.x) << c.name;
    EXPECT_EQ(named.x + named.width, c.x + c.width) << c.name;
}

INSTANTIATE_TEST_SUITE_P(, GmNaming,
                         testing::Values(NamingCase{"wider than the picture", -544, 60, 16, 6, {-580, 96}},
                                         NamingCase{"narrower", -544, 60, 16, 2, {-516, 32}},
                                         NamingCase{"named again alike", -580, 96, 16, 6, {-580, 96}},
                                         NamingCase{"an empty name", -544, 60, 16, 0, {-484, 0}}));

// A deployer's number at the edge of the 32-bit range puts a side window's
// part far off on its own side; it never wraps round to the other side.
struct ExtremeCloseButtonCase {
    const char* name;
    int32_t x, y, pictureWidth, pictureHeight;
    LayoutRect expected;
};

class ExtremeCloseButton : public testing::TestWithParam<ExtremeCloseButtonCase> {};

TEST_P(ExtremeCloseButton, IsHeldToTheIntegerRange) {
    const ExtremeCloseButtonCase& c = GetParam();
    GameButtonItem item;
    item.x = c.x;
    item.y = c.y;
    GamePicItem picture;
    picture.width = c.pictureWidth;
    picture.height = c.pictureHeight;
    EXPECT_EQ(GmChatCloseButtonRect(item, picture), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    , ExtremeCloseButton,
    testing::Values(
        // 434 + x - 2 and 2 + y pass the top of the range.
        ExtremeCloseButtonCase{"far right and low", INT32_MAX, INT32_MAX, 28, 26,
                               {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}},
        ExtremeCloseButtonCase{"far left and high", INT32_MIN, INT32_MIN, 28, 26,
                               {INT32_MIN + 432, INT32_MIN + 2, INT32_MIN + 460, INT32_MIN + 28}},
        // A huge picture reaches the end of the range, not round it.
        ExtremeCloseButtonCase{"a huge picture", -28, 0, INT32_MAX, INT32_MAX, {404, 2, INT32_MAX, INT32_MAX}}));

TEST(GmNamingExtremes, TheMovedButtonStaysOnItsSide) {
    GameButtonItem item;
    item.width = 60;
    item.x = INT32_MIN;  // wider by 36: x - 36 passes the bottom of the range
    EXPECT_EQ(NamedGmButton(item, 16, 6).x, INT32_MIN);
    item.x = INT32_MAX;  // narrower by 28: x + 28 passes the top
    EXPECT_EQ(NamedGmButton(item, 16, 2).x, INT32_MAX);
    item.x = 0;  // a width the multiplication cannot hold
    NamedButton huge = NamedGmButton(item, INT32_MAX, 3);
    EXPECT_EQ(huge.width, INT32_MAX);
    EXPECT_EQ(huge.x, INT32_MIN);
    item.width = INT32_MIN;  // and a recorded width far below zero
    EXPECT_EQ(NamedGmButton(item, 16, 6).x, INT32_MIN);
}

TEST(ServerListPanel, HangsUnderTheButtonByItsConfiguredPlace) {
    EXPECT_EQ(ServerListPanelPosition({480, 46}, 329), (LayoutPoint{172, 32}));
    EXPECT_EQ(ServerListPanelPosition({10, 2}, 329), (LayoutPoint{-298, 32}));
    // x + 21 - the panel's width, held to the integer range.
    EXPECT_EQ(ServerListPanelPosition({INT32_MAX, 2}, 0), (LayoutPoint{INT32_MAX, 32}));
    EXPECT_EQ(ServerListPanelPosition({INT32_MIN, 2}, 329), (LayoutPoint{INT32_MIN, 32}));
}

struct TitleCase {
    const char* name;
    std::string configured;
    std::optional<std::string> expected;
};

class ServerSwitchTitle : public testing::TestWithParam<TitleCase> {};

TEST_P(ServerSwitchTitle, NameGoesAfterTheLastHyphen) {
    EXPECT_EQ(TitleAfterServerSwitch(GetParam().configured, "N"), GetParam().expected) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(, ServerSwitchTitle,
                         testing::Values(TitleCase{"one hyphen", "A-B", "A-N--B"},
                                         TitleCase{"two hyphens", "A-B-C", "A-B-N--C"},
                                         TitleCase{"hyphen last", "A-", "A-N--"},
                                         TitleCase{"hyphen first", "-B", "-N--B"},
                                         // GBK: a hyphen byte is never the second byte of a character.
                                         TitleCase{"GBK", "\xD0\xC7\xB3\xBD-\xB4\xAB", "\xD0\xC7\xB3\xBD-N--\xB4\xAB"},
                                         TitleCase{"no hyphen", "AB", std::nullopt},
                                         TitleCase{"empty", "", std::nullopt}));

}  // namespace
