// The game window's arithmetic: frame, button and page places in both own
// states, the first restore, hit testing and cursors, the sizing clamp,
// the title-band rule, full screen and the page's mouse coordinates.
#include "game/game_layout.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The sample deployment's pieces: corners 8 x 32 at the top, 4 x 4 at the
// bottom, sides 4 wide, top band 32 high, bottom edge 4 high.
FramePieces SamplePieces() {
    // Both lists are indexed by piece number, the same index the kTop... names give. Entry 0 stays
    // zero and is no piece. The pieces differ in size on purpose, so a result built from the wrong
    // piece shows up in the numbers: an inset of 4 comes from a side, one of 8 from a top corner.
    FramePieces p;
    p.width = {0, 8, 16, 8, 4, 4, 4, 16, 4};
    p.height = {0, 32, 32, 32, 16, 16, 4, 4, 4};
    return p;
}

// Sets just the fields that placement reads here. The others keep the defaults of GameButtonItem.
GameButtonItem Button(int type, int x, int y) {
    GameButtonItem item;
    item.type = type;
    item.x = x;
    item.y = y;
    return item;
}

// --- Title buttons --------------------------------------------------------------

struct ButtonCase {
    // Printed on failure, because the generated test names carry just the index of the row.
    const char* name;
    int type;
    int x;
    int windowWidth;
    bool maximised;
    // Expected x in window coordinates. A row's y is not listed, since every case uses 4 and
    // expects 4 back.
    int expectedX;
};

// Right-hand buttons get windowWidth + x, less the right side piece in the normal state: 1920 - 28
// = 1892 maximised, 1892 - 4 = 1888 normal. The server list gets x itself, plus the left piece
// when normal: 480 + 4 = 484. The result is not held inside the window, as 1100 + 10 = 1110 shows.
const ButtonCase kButtons[] = {
    {"negative x from the right, maximised", kCloseButtonType, -28, 1920, true, 1892},
    {"negative x from the right, normal: inside the right piece", kCloseButtonType, -28, 1920, false, 1888},
    {"positive x still counts from the right", kMinimiseButtonType, 10, 1100, true, 1110},
    {"narrow normal window", kRefreshButtonType, -200, 1100, false, 896},
    {"server list from the left, maximised", kServerListButtonType, 480, 1920, true, 480},
    {"server list from the left, normal: inside the left piece", kServerListButtonType, 480, 1100, false, 484},
    {"server list with a negative x stays left", kServerListButtonType, -5, 1920, true, -5},
    // Extreme settings are held to the integer range, never wrapped round.
    {"x at the top of the range, maximised", kCloseButtonType, INT32_MAX, 1920, true, INT32_MAX},
    {"x at the bottom of the range, normal", kCloseButtonType, INT32_MIN, 1920, false, INT32_MIN + 1916},
    {"server list at the top of the range, normal", kServerListButtonType, INT32_MAX, 1100, false, INT32_MAX},
};

class ButtonPlaceTable : public testing::TestWithParam<ButtonCase> {};

// Runs once for each row of kButtons, always with the sample pieces, so the 4-wide sides are what
// separates the normal results from the maximised ones.
TEST_P(ButtonPlaceTable, FollowTypeStateAndEdgePieces) {
    const ButtonCase& c = GetParam();
    LayoutPoint place = ButtonPosition(Button(c.type, c.x, 4), c.windowWidth, c.maximised, SamplePieces());
    EXPECT_EQ(place.x, c.expectedX) << c.name;
    EXPECT_EQ(place.y, 4) << "y is the configured one from the window's top";
}

// The empty first argument leaves the suite without a prefix. A row added to the table becomes a
// test without further changes.
INSTANTIATE_TEST_SUITE_P(, ButtonPlaceTable, testing::ValuesIn(kButtons));

// At creation x counts from the work area's right edge and y from its top, with no edge piece
// taken off even though no state is passed: 1920 - 28 = 1892 and 40 + 4 = 44.
TEST(ButtonPlaces, AtCreationCountFromTheWorkArea) {
    const LayoutRect workArea{0, 40, 1920, 1080};  // taskbar at the top
    EXPECT_EQ(ButtonPositionAtCreation(Button(kCloseButtonType, -28, 4), workArea), (LayoutPoint{1892, 44}));
    EXPECT_EQ(ButtonPositionAtCreation(Button(kServerListButtonType, 480, 5), workArea), (LayoutPoint{480, 45}));
    const LayoutRect leftTaskbar{60, 0, 1920, 1080};
    // Tells the right edge from the width. This area is 1860 wide, so counting from its width
    // would give 1832 instead of 1892.
    EXPECT_EQ(ButtonPositionAtCreation(Button(kCloseButtonType, -28, 4), leftTaskbar), (LayoutPoint{1892, 4}));
    EXPECT_EQ(ButtonPositionAtCreation(Button(kCloseButtonType, INT32_MAX, INT32_MAX), workArea),
              (LayoutPoint{INT32_MAX, INT32_MAX}))
        << "held to the integer range";
}

TEST(ButtonPlaces, TheCheckBoxSitsLeftOfItsButton) {
    // The creation form starts 20 left of the button, is 15 wide and takes the button's height:
    // 500 - 20 = 480, 480 + 15 = 495, 4 + 22 = 26.
    EXPECT_EQ(CheckBoxRectAtCreation({500, 4}, 22), (LayoutRect{480, 4, 495, 26}));
    // The later form keeps the same left edge but is a 14 x 14 square set 3 below the button's
    // top, so it needs no height.
    EXPECT_EQ(CheckBoxRect({500, 4}), (LayoutRect{480, 7, 494, 21}));
    // Each edge is held to the range by itself, so a button at the extremes gives a box with no
    // area rather than one wrapped to the other side.
    EXPECT_EQ(CheckBoxRect({INT32_MIN, INT32_MAX}), (LayoutRect{INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX}));
    EXPECT_EQ(CheckBoxRectAtCreation({INT32_MIN, INT32_MAX}, 22),
              (LayoutRect{INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX}));
}

// --- Frame and page ---------------------------------------------------------------

TEST(Frame, EdgesMeetCornersOfDifferentWidths) {
    // Four different corner widths, so top and bottom edges must each use their own corners: in a
    // window 1000 wide the top runs from 8 to 988 and the bottom from 3 to 991.
    FramePieces p = SamplePieces();
    p.width[kTopLeft] = 8;
    p.width[kTopRight] = 12;
    p.width[kBottomLeft] = 3;
    p.width[kBottomRight] = 9;
    auto pieces = FrameLayout(p, 1000, 600, false);
    // Must stop the test when it fails, because fixed indexes up to 7 are read below.
    ASSERT_EQ(pieces.size(), 8u);
    // Finds a piece by number, so the geometry checks do not depend on drawing order. A missing
    // piece is recorded as a failure and yields an empty rectangle, because a fatal assertion
    // cannot be used in a lambda that returns a value.
    auto at = [&](int piece) {
        for (const PieceDestination& d : pieces)
            if (d.piece == piece) return d.rect;
        ADD_FAILURE() << "no piece " << piece;
        return LayoutRect{};
    };
    EXPECT_EQ(at(kTop).left, at(kTopLeft).right);
    EXPECT_EQ(at(kTop).right, at(kTopRight).left);
    EXPECT_EQ(at(kBottom).left, at(kBottomLeft).right);
    EXPECT_EQ(at(kBottom).right, at(kBottomRight).left);
    EXPECT_EQ(at(kTopRight).right, 1000);
    EXPECT_EQ(at(kBottomRight).bottom, 600);
    // Sides start under the 32-high top corners and stop above the 4-high bottom ones: 600 - 4 =
    // 596.
    EXPECT_EQ(at(kLeft), (LayoutRect{0, 32, 4, 596}));
    EXPECT_EQ(at(kRight), (LayoutRect{996, 32, 1000, 596}));
    // Drawing order: corners and top, sides, bottom corners, bottom edge last.
    EXPECT_EQ(pieces[0].piece, kTopLeft);
    EXPECT_EQ(pieces[2].piece, kTop);
    EXPECT_EQ(pieces[7].piece, kBottom);
}

// The band is stretched over the whole width, corners included. With no sides or bottom edge
// drawn, the page can reach the window's edges.
TEST(Frame, MaximisedDrawsTheTitleBandAlone) {
    auto pieces = FrameLayout(SamplePieces(), 1920, 1040, true);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].piece, kTop);
    EXPECT_EQ(pieces[0].rect, (LayoutRect{0, 0, 1920, 32}));
}

TEST(PageArea, ReachesTheEdgesOnlyWhenMaximised) {
    EXPECT_EQ(PageRect(1920, 1040, true, SamplePieces()), (LayoutRect{0, 32, 1920, 1040}));
    EXPECT_EQ(PageRect(1100, 650, false, SamplePieces()), (LayoutRect{4, 32, 1096, 646}));
    // Only the work area's size counts, and the normal insets apply: 1080 - 40 = 1040 high, less 4
    // gives 1036. The origin of 40 does not move the page, whose place is relative to the window.
    EXPECT_EQ(PageRectAtCreation({0, 40, 1920, 1080}, SamplePieces()), (LayoutRect{4, 32, 1916, 1036}));
}

TEST(TitleBand, TitleAndAccountBoxes) {
    GlobalSettings s;
    s.titlex = 150;
    s.titley = 9;
    s.titleWidth = 320;
    s.titleHeight = 18;
    EXPECT_EQ(TitleRect(s), (LayoutRect{150, 9, 470, 27}));
    // The account box is 100 wide and ends at the x passed in, 480 - 100 = 380. It takes its top
    // and height from the title settings.
    EXPECT_EQ(AccountNameRect(s, 480), (LayoutRect{380, 9, 480, 27}));
    EXPECT_EQ(AccountNameRect(s, 0), (LayoutRect{-100, 9, 0, 27})) << "no server-list button";
    // Extreme settings end at the range's end.
    s.titlex = INT32_MAX;
    s.titley = INT32_MAX;
    EXPECT_EQ(TitleRect(s), (LayoutRect{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}));
    EXPECT_EQ(AccountNameRect(s, INT32_MIN), (LayoutRect{INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX}));
}

// --- States -----------------------------------------------------------------------

TEST(FirstRestore, CentresTheConfiguredSizeByTheWorkAreasSize) {
    // Half of what is left over on each axis: (1920 - 1100) / 2 = 410 and (1040 - 650) / 2 = 195.
    // Right and bottom add the size to that, 410 + 1100 = 1510.
    EXPECT_EQ(FirstRestoreRect({0, 0, 1920, 1040}, 1100, 650), (LayoutRect{410, 195, 1510, 845}));
    EXPECT_EQ(FirstRestoreRect({0, 0, 1921, 1041}, 1100, 650), (LayoutRect{410, 195, 1510, 845}))
        << "halves truncate";
    EXPECT_EQ(FirstRestoreRect({0, 0, 1000, 700}, 1100, 650), (LayoutRect{0, 25, 1000, 675}))
        << "a narrower work area gives x = 0 and caps the width: the title buttons stay on the screen";
    EXPECT_EQ(FirstRestoreRect({0, 0, 1024, 600}, 1280, 800), (LayoutRect{0, 0, 1024, 600}))
        << "a smaller work area caps both";
    // The area is 1024 x 768, so the width is capped at 1024 and y is (768 - 600) / 2 = 84.
    EXPECT_EQ(FirstRestoreRect({60, 40, 1084, 808}, 1280, 600), (LayoutRect{0, 84, 1024, 684}))
        << "capped by the work area's size, still not moved by its origin";
    EXPECT_EQ(FirstRestoreRect({60, 40, 1980, 1080}, 1100, 650), (LayoutRect{410, 195, 1510, 845}))
        << "not moved by the work area's origin";
    EXPECT_EQ(FirstRestoreRect({0, 0, 1920, 1040}, INT32_MAX, INT32_MAX), (LayoutRect{0, 0, 1920, 1040}))
        << "an extreme size is capped by the work area";
    // The cap works upwards only, so a negative width passes through. The difference 1920 + 2^31
    // does not fit in 32 bits and has to be formed in a wider type before it is halved.
    EXPECT_EQ(FirstRestoreRect({0, 0, 1920, 1040}, INT32_MIN, 650).right, 1073742784 + INT32_MIN)
        << "(1920 + 2^31) / 2 = 1073742784, then the negative width";
}

// Each axis takes the smaller of the setting and the work area's size, so the minimum cannot
// demand more room than the work area has.
TEST(Sizing, MinimumIsTheConfiguredSizeCappedByTheWorkArea) {
    GlobalSettings s;
    s.minGameWidth = 1100;
    s.minGameHeight = 650;
    EXPECT_EQ(MinimumSize(s, {0, 0, 1920, 1040}), (LayoutPoint{1100, 650}));
    EXPECT_EQ(MinimumSize(s, {0, 0, 1024, 600}), (LayoutPoint{1024, 600}));
}

struct SizingCase {
    const char* name;
    // Rectangles are written left, top, right, bottom.
    LayoutRect proposed;
    LayoutRect expected;
};

// Left and top stay as proposed whichever edge is dragged, and right or bottom moves out to reach
// 1000 x 650: 400 + 1000 = 1400, 500 + 650 = 1150. The axes are handled separately, so one may
// change while the other stays.
const SizingCase kSizing[] = {
    {"large enough stays", {100, 50, 1300, 800}, {100, 50, 1300, 800}},
    {"left edge dragged too far: the right edge gives way", {400, 50, 1300, 800}, {400, 50, 1400, 800}},
    {"right edge dragged too far", {100, 50, 600, 800}, {100, 50, 1100, 800}},
    {"top edge dragged too far: the bottom edge gives way", {100, 500, 1300, 800}, {100, 500, 1300, 1150}},
    {"corner dragged too far", {100, 50, 200, 100}, {100, 50, 1100, 700}},
    {"exactly the minimum", {0, 0, 1000, 650}, {0, 0, 1000, 650}},
};

class SizingClamp : public testing::TestWithParam<SizingCase> {};

TEST_P(SizingClamp, KeepsTheMinimumSize) {
    EXPECT_EQ(ClampToMinimumSize(GetParam().proposed, 1000, 650), GetParam().expected) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(, SizingClamp, testing::ValuesIn(kSizing));

// The first rectangle is the window, the second its client area. The result is the screen widened
// by the gap between them, so that the client area, not the frame, covers the screen.
TEST(FullScreen, CoversThePrimaryScreenFromItsCorner) {
    EXPECT_EQ(FullScreenRect({0, 0, 1920, 1040}, {0, 0, 1920, 1040}, 1920, 1080), (LayoutRect{0, 0, 1920, 1080}));
    EXPECT_EQ(FullScreenRect({60, 40, 1980, 1080}, {60, 40, 1980, 1080}, 1920, 1080),
              (LayoutRect{0, 0, 1920, 1080}))
        << "a work area with another origin";
    // The gap is 2 on every side, which gives -2 at the left and top, 1920 + 2 = 1922 and 1080 + 2
    // = 1082.
    EXPECT_EQ(FullScreenRect({410, 195, 1510, 845}, {412, 197, 1508, 843}, 1920, 1080),
              (LayoutRect{-2, -2, 1922, 1082}))
        << "a frame around the client area lies outside the screen";
}

// --- Mouse ------------------------------------------------------------------------

struct HitCase {
    const char* name;
    LayoutPoint point;
    // Holds for the normal state only. The test expects kHitClient for the same point when
    // maximised or in full screen.
    int expected;
};

// Window (100, 50)-(1100, 650) with the sample pieces.
const HitCase kHits[] = {
    {"top-left corner", {100, 50}, kHitTopLeft},
    {"top-left corner's inner edge included", {108, 82}, kHitTopLeft},
    {"top-right corner", {1092, 82}, kHitTopRight},
    {"bottom-left corner", {104, 646}, kHitBottomLeft},
    {"bottom-right corner", {1096, 650}, kHitBottomRight},
    {"left edge", {104, 300}, kHitLeft},
    {"right edge", {1096, 300}, kHitRight},
    {"bottom edge", {600, 646}, kHitBottom},
    {"title band: caption", {600, 50}, kHitCaption},
    {"band's lower edge line: caption", {600, 82}, kHitCaption},
    {"below the band: client", {600, 83}, kHitClient},
    {"inside the page", {600, 400}, kHitClient},
    {"just inside the left edge", {105, 300}, kHitClient},
};

class HitTesting : public testing::TestWithParam<HitCase> {};

// Edge lines are inclusive: the top-left corner reaches 100 + 8 = 108 and 50 + 32 = 82, the left
// side reaches 104, and 105 is already client. Corners have to win over sides and band, since
// their areas overlap there.
TEST_P(HitTesting, FollowsThePiecesInTheNormalState) {
    const LayoutRect window{100, 50, 1100, 650};
    EXPECT_EQ(HitTest(GetParam().point, window, SamplePieces(), false, false), GetParam().expected)
        << GetParam().name;
    EXPECT_EQ(HitTest(GetParam().point, window, SamplePieces(), true, false), kHitClient) << "maximised";
    EXPECT_EQ(HitTest(GetParam().point, window, SamplePieces(), false, true), kHitClient) << "full screen";
}

INSTANTIATE_TEST_SUITE_P(, HitTesting, testing::ValuesIn(kHits));

// Opposite corners share a diagonal cursor. The caption, the client area and the code 0 all give
// the arrow.
TEST(Cursors, ByHitCode) {
    const std::pair<int, CursorShape> cases[] = {
        {kHitLeft, CursorShape::kSizeWE},         {kHitRight, CursorShape::kSizeWE},
        {kHitTop, CursorShape::kSizeNS},          {kHitBottom, CursorShape::kSizeNS},
        {kHitTopLeft, CursorShape::kSizeNWSE},    {kHitBottomRight, CursorShape::kSizeNWSE},
        {kHitTopRight, CursorShape::kSizeNESW},   {kHitBottomLeft, CursorShape::kSizeNESW},
        {kHitCaption, CursorShape::kArrow},       {kHitClient, CursorShape::kArrow},
        {0, CursorShape::kArrow},
    };
    for (const auto& [code, shape] : cases) EXPECT_EQ(CursorForHitCode(code), shape) << code;
}

// Arguments are the point's y, the window's top and the pieces. With the top at 40 and a 32-high
// band, 41 to 71 count. Unlike hit testing, which calls the band's lower line caption, both border
// lines are left out here.
TEST(TitleBandDoubleClick, StrictlyInsideTheBand) {
    const FramePieces p = SamplePieces();
    EXPECT_FALSE(IsInsideTitleBand(40, 40, p)) << "the window's top line";
    EXPECT_TRUE(IsInsideTitleBand(41, 40, p));
    EXPECT_TRUE(IsInsideTitleBand(71, 40, p));
    EXPECT_FALSE(IsInsideTitleBand(72, 40, p)) << "the band's lower edge line";
    EXPECT_FALSE(IsInsideTitleBand(300, 40, p));
}

struct PagePointCase {
    const char* name;
    LayoutPoint screen;
    LayoutPoint windowTopLeft;
    bool maximised;
    bool fullScreen;
    // Empty means that the point lies above the page and has no page coordinates.
    std::optional<LayoutPoint> expected;
};

// The window's corner and the band's height are subtracted, and when normal also the left piece:
// 514 - 410 - 4 = 100, 277 - 195 - 32 = 50. Full screen is decided first: it ignores both the
// window's corner and the maximised flag.
const PagePointCase kPagePoints[] = {
    {"maximised: below the band", {100, 82}, {0, 0}, true, false, LayoutPoint{100, 50}},
    {"maximised on a work area starting lower", {100, 122}, {0, 40}, true, false, LayoutPoint{100, 50}},
    {"maximised: in the band", {100, 20}, {0, 0}, true, false, std::nullopt},
    {"maximised: the band's lower line is page", {100, 32}, {0, 0}, true, false, LayoutPoint{100, 0}},
    {"normal: inside the left piece", {514, 277}, {410, 195}, false, false, LayoutPoint{100, 50}},
    {"full screen keeps screen coordinates", {300, 400}, {0, 0}, false, true, LayoutPoint{300, 400}},
    {"full screen from a moved window", {300, 10}, {410, 195}, true, true, LayoutPoint{300, 10}},
};

class PagePoints : public testing::TestWithParam<PagePointCase> {};

TEST_P(PagePoints, AreRelativeToThePageArea) {
    const PagePointCase& c = GetParam();
    auto point = PagePoint(c.screen, c.windowTopLeft, SamplePieces(), c.maximised, c.fullScreen);
    // Stops on a mismatch, so the block below, entered only when a point came back, can read both
    // optionals.
    ASSERT_EQ(point.has_value(), c.expected.has_value()) << c.name;
    if (point) {
        EXPECT_EQ(point->x, c.expected->x) << c.name;
        EXPECT_EQ(point->y, c.expected->y) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(, PagePoints, testing::ValuesIn(kPagePoints));

}  // namespace
