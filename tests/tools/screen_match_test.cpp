// The screen comparison: which pixels count, how many may differ, where
// the expectation lies on the screen, and what the difference picture shows.
#include <gtest/gtest.h>

#include <functional>

#include "screen_match.h"

namespace {

const Rgba kRed{200, 30, 30, 255}, kGrey{90, 90, 90, 255};

// A 40 x 30 expectation: grey, with a red 10 x 10 square at (5, 5) and a
// column at x 30..39 that is not compared.
Picture Expected() {
    Picture picture(40, 30, kGrey);
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 15; ++x) picture.At(x, y) = kRed;
    for (int y = 0; y < 30; ++y)
        for (int x = 30; x < 40; ++x) picture.At(x, y) = {};
    return picture;
}

// The screen showing the expectation at (left, top), black elsewhere and
// in the column not compared.
Picture ScreenWith(const Picture& expected, int left, int top) {
    Picture screen(100, 80, {0, 0, 0, 255});
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x)
            if (expected.At(x, y).a) screen.At(left + x, top + y) = expected.At(x, y);
    return screen;
}

TEST(ScreenMatch, TheSamePicturesAtTheirPlaceMatchWhateverLiesWhereNothingIsCompared) {
    Picture expected = Expected();
    ScreenComparison same = CompareWithScreen(expected, ScreenWith(expected, 20, 10), 20, 10);
    EXPECT_TRUE(same.Matches());
    EXPECT_EQ(same.compared, 30 * 30);
    EXPECT_EQ(same.differing, 0);
    // Looked for one pixel off, nearly every edge of the square differs.
    EXPECT_FALSE(CompareWithScreen(expected, ScreenWith(expected, 20, 10), 21, 10).Matches());
}

TEST(ScreenMatch, SmallColourDifferencesAndAFewPixelsPassButAMissingElementFails) {
    Picture expected = Expected();
    struct Case {
        const char* what;
        std::function<void(Picture&)> change;
        bool matches;
    };
    const Case cases[] = {
        {"every pixel a little off", [](Picture& s) { for (Rgba& p : s.pixels) p.r = uint8_t(p.r + (p.r < 200 ? 20 : -20)); }, true},
        {"a few anti-aliased pixels", [](Picture& s) { for (int x = 0; x < 8; ++x) s.At(25 + x, 10 + 20) = {255, 255, 255, 255}; }, true},
        {"the square not drawn", [](Picture& s) { for (int y = 15; y < 25; ++y) for (int x = 25; x < 35; ++x) s.At(x, y) = kGrey; }, false},
        {"one channel far off", [](Picture& s) { for (Rgba& p : s.pixels) p.b = uint8_t(p.b + 40); }, false},
    };
    for (const Case& c : cases) {
        Picture screen = ScreenWith(expected, 20, 10);
        c.change(screen);
        EXPECT_EQ(CompareWithScreen(expected, screen, 20, 10).Matches(), c.matches) << c.what;
    }
}

TEST(ScreenMatch, PixelsOffTheScreenDifferAndNothingComparedNeverMatches) {
    Picture expected = Expected();
    ScreenComparison off = CompareWithScreen(expected, ScreenWith(expected, 60, 50), 80, 60);
    EXPECT_FALSE(off.Matches());
    EXPECT_GT(off.differing, 0);
    EXPECT_FALSE(CompareWithScreen(Picture(10, 10), Picture(10, 10, kGrey), 0, 0).Matches());
}

TEST(ScreenMatch, TheDifferencePictureMarksDifferingPixelsRedAndTintsWhatIsNotCompared) {
    Picture expected = Expected();
    Picture screen = ScreenWith(expected, 0, 0);
    screen.At(6, 6) = kGrey;
    ScreenComparison result = CompareWithScreen(expected, screen, 0, 0);
    ASSERT_EQ(result.difference.width, expected.width);
    EXPECT_EQ(result.difference.At(6, 6), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(result.difference.At(0, 0), (Rgba{30, 30, 30, 255})) << "the screen, dimmed";
    EXPECT_EQ(result.difference.At(35, 0), (Rgba{0, 0, 96, 255})) << "not compared: blue";
}

TEST(ScreenMatch, TheLauncherIsExpectedOverBlackWithItsButtonsAndWithoutItsWebArea) {
    Picture background(20, 10, {200, 100, 50, 128});
    Picture button(4, 2, {10, 200, 10, 255});
    button.At(0, 0) = {0, 0, 0, 255};  // the key colour: the background shows
    LauncherLayout layout;
    layout.window = {0, 0, 20, 10};
    layout.buttons = {{1, {2, 2, 6, 4}}};
    layout.webAreas = {{10, 0, 20, 10}};
    Picture expected = ExpectedLauncherScreen(layout, background, {&button});
    EXPECT_EQ(expected.At(0, 0), (Rgba{100, 50, 25, 255})) << "the colours times their alpha";
    EXPECT_EQ(expected.At(3, 2), (Rgba{10, 200, 10, 255}));
    EXPECT_EQ(expected.At(2, 2), (Rgba{100, 50, 25, 255})) << "black of a button lets the background through";
    EXPECT_EQ(expected.At(12, 5).a, 0) << "the web area is not compared";
}

}  // namespace
