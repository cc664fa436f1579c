// The skinned button's decisions.
#include "skin/skin_button_rules.h"

#include <gtest/gtest.h>

#include <cstdint>

// Kept out of the unnamed namespace: comparing two vectors looks this operator up through the
// namespace of Tile and would not find it in there.
bool operator==(const Tile& a, const Tile& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

namespace {

// The style is a whole window style word, of which the button's type is only the lowest part.
struct KindCase {
    uint32_t style;
    ButtonKind kind;
};

// Types 2 and 4, which do not switch themselves, count as push buttons. The last three styles
// carry window bits above the type: 0x50010003 still ends in 3 and is a check box.
TEST(ButtonKindFromStyle, OnlyAutomaticCheckBoxesAndRadiosCount) {
    const KindCase cases[] = {
        {0x0 /*BS_PUSHBUTTON*/, ButtonKind::kPush},       {0x1 /*BS_DEFPUSHBUTTON*/, ButtonKind::kPush},
        {0x2 /*BS_CHECKBOX*/, ButtonKind::kPush},         {0x3 /*BS_AUTOCHECKBOX*/, ButtonKind::kCheckBox},
        {0x4 /*BS_RADIOBUTTON*/, ButtonKind::kPush},      {0x9 /*BS_AUTORADIOBUTTON*/, ButtonKind::kRadio},
        {0x50010003, ButtonKind::kCheckBox},              {0x50010009, ButtonKind::kRadio},
        {0x50000000, ButtonKind::kPush},
    };
    for (const KindCase& c : cases) EXPECT_EQ(ButtonKindFromStyle(c.style), c.kind) << std::hex << c.style;
}

// A draw mode is held at both ends, so 5 becomes 2; a focus margin is shown to be held at zero
// from below.
TEST(ClampDrawMode, KeepsZeroToTwo) {
    EXPECT_EQ(ClampDrawMode(-1), 0);
    EXPECT_EQ(ClampDrawMode(0), 0);
    EXPECT_EQ(ClampDrawMode(1), 1);
    EXPECT_EQ(ClampDrawMode(2), 2);
    EXPECT_EQ(ClampDrawMode(5), 2);
    EXPECT_EQ(ClampFocusMargin(-3), 0);
    EXPECT_EQ(ClampFocusMargin(4), 4);
}

// Columns start at 0, 10 and 20, so the last is 25 - 20 = 5 wide; the second row has 12 - 8 = 4
// left. The vectors compare in order, so the row-by-row sequence counts too.
TEST(TileArea, FillsRowByRowAndCutsTheLastColumnAndRow) {
    std::vector<Tile> expected = {{0, 0, 10, 8}, {10, 0, 10, 8}, {20, 0, 5, 8},
                                  {0, 8, 10, 4}, {10, 8, 10, 4}, {20, 8, 5, 4}};
    EXPECT_EQ(TileArea(25, 12, 10, 8), expected);
    EXPECT_EQ(TileArea(10, 8, 10, 8), (std::vector<Tile>{{0, 0, 10, 8}}));
    EXPECT_EQ(TileArea(4, 3, 10, 8), (std::vector<Tile>{{0, 0, 4, 3}})) << "a picture larger than the area";
}

TEST(TileArea, APictureWithoutAreaGivesNoTiles) {
    // Drawing once stepped by the picture's size: a picture of width or
    // height 0 never left the first row.
    for (auto [w, h] : {std::pair{0, 0}, {0, 8}, {10, 0}, {-3, 8}})
        EXPECT_TRUE(TileArea(40, 20, w, h).empty()) << w << " x " << h;
    EXPECT_TRUE(TileArea(0, 0, 10, 8).empty()) << "nor does an area without size";
}

struct CaptionFontCase {
    const char* name;
    int menuFontHeight, dpi, expected;
};

void PrintTo(const CaptionFontCase& c, std::ostream* out) { *out << c.name; }

class CaptionFont : public testing::TestWithParam<CaptionFontCase> {};

TEST_P(CaptionFont, KeepsTheHeightItHasAt96Dpi) {
    const CaptionFontCase& c = GetParam();
    EXPECT_EQ(CaptionFontHeight(c.menuFontHeight, c.dpi), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    , CaptionFont,
    testing::Values(CaptionFontCase{"96 dpi: as the system gives it", -12, 96, -12},
                    CaptionFontCase{"125 %: 15 pixels become 12", -15, 120, -12},
                    CaptionFontCase{"150 %: 18 pixels become 12", -18, 144, -12},
                    CaptionFontCase{"a larger menu font the player chose stays larger", -20, 120, -16},
                    CaptionFontCase{"to the nearest pixel: 13 at 120 is 10.4", -13, 120, -10},
                    CaptionFontCase{"halves away from zero: 5 at 192 is 2.5", -5, 192, -3},
                    CaptionFontCase{"a cell height (positive) scales alike", 18, 144, 12},
                    CaptionFontCase{"the font mapper's default (0) stays", 0, 144, 0},
                    CaptionFontCase{"an unknown dpi changes nothing", -15, 0, -15},
                    CaptionFontCase{"an extreme height does not wrap", INT32_MIN, 192, INT32_MIN / 2}));

// Every semicolon is replaced, not the first alone, and a text without one comes back unchanged.
TEST(LinkFromSetting, SemicolonsBecomeAmpersands) {
    EXPECT_EQ(LinkFromSetting("http://a/pay?x=1;y=2;z=3"), "http://a/pay?x=1&y=2&z=3");
    EXPECT_EQ(LinkFromSetting("http://a/"), "http://a/");
    EXPECT_EQ(LinkFromSetting(""), "");
}

}  // namespace
