// Placement of the layered window pair.
#include "skin/layered_geometry.h"

#include <gtest/gtest.h>

namespace {

// The position starts at 0,0, so a limit here is also a size; the centring cases below use an area
// that starts elsewhere.
const ScreenRect kWork{0, 0, 1280, 984};  // a taskbar of 40 pixels below

struct DragCase {
    const char* name;
    ScreenRect proposed;
    ScreenRect kept;
};

// The rows are 640 by 420 except the last, which is 1400 wide. Past the right edge, 1340 is 60
// over 1280, so left and right both fall by 60 to 640 and 1280.
const DragCase kDrags[] = {
    {"inside stays", {100, 100, 740, 520}, {100, 100, 740, 520}},
    {"past the left edge", {-50, 100, 590, 520}, {0, 100, 640, 520}},
    {"exactly on the left edge", {0, 100, 640, 520}, {0, 100, 640, 520}},
    {"past the top edge", {100, -30, 740, 390}, {100, 0, 740, 420}},
    {"past the right edge", {700, 100, 1340, 520}, {640, 100, 1280, 520}},
    {"past the bottom edge", {100, 700, 740, 1120}, {100, 564, 740, 984}},
    {"past a corner", {-10, 900, 630, 1320}, {0, 564, 640, 984}},
    {"wider than the work area keeps the left edge", {-10, 0, 1390, 420}, {0, 0, 1400, 420}},
};

class KeepInWorkAreaCases : public testing::TestWithParam<DragCase> {};

// The size is checked apart from the position: a window is moved back, not trimmed, even where it
// cannot fit.
TEST_P(KeepInWorkAreaCases, LeaveTheSizeAlone) {
    const DragCase& c = GetParam();
    ScreenRect kept = KeepInWorkArea(c.proposed, kWork);
    EXPECT_TRUE(kept == c.kept) << c.name << ": " << kept.left << "," << kept.top << "," << kept.right << ","
                                << kept.bottom;
    EXPECT_EQ(kept.Width(), c.proposed.Width());
    EXPECT_EQ(kept.Height(), c.proposed.Height());
}

INSTANTIATE_TEST_SUITE_P(, KeepInWorkAreaCases, testing::ValuesIn(kDrags));

// (1280 - 641) / 2 is 319.5 and (984 - 421) / 2 is 281.5; both lose their half.
TEST(CentreInWorkArea, TruncatesTowardZero) {
    ScreenPoint p = CentreInWorkArea(641, 421, {0, 0, 1280, 984});
    EXPECT_EQ(p.x, 319);
    EXPECT_EQ(p.y, 281);
    // A window larger than the work area starts left of it; -1/2 is 0.
    ScreenPoint big = CentreInWorkArea(1281, 985, {10, 20, 1290, 1004});
    EXPECT_EQ(big.x, 10);
    EXPECT_EQ(big.y, 20);
    // (1280 - 1300) / 2 is -10, added to the area's left of 10 gives 0; (984 - 1000) / 2 is -8,
    // and 20 - 8 is 12.
    ScreenPoint bigger = CentreInWorkArea(1300, 1000, {10, 20, 1290, 1004});
    EXPECT_EQ(bigger.x, 0);
    EXPECT_EQ(bigger.y, 12);
}

// Four bytes a pixel make every row a multiple of four, so no padding is added.
TEST(DibStride, RowsOf32BitPixels) {
    EXPECT_EQ(DibStride(1), 4);
    EXPECT_EQ(DibStride(640), 2560);
}

}  // namespace
