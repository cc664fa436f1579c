// The preview of the sample deployment: where things go in the launcher and
// in the game window at a chosen size (the numbers follow from the sample's
// settings), and what the pictures show there.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "config/client_config.h"
#include "fixtures/test_files.h"
#include "picture_codec.h"
#include "preview_layout.h"
#include "preview_render.h"
#include "zip_folder.h"

namespace {

// gtest builds a new fixture object for each test, so each one opens the archive and reads the
// settings again, and nothing done to config_ in one test reaches the next.
class SamplePreview : public testing::Test {
protected:
    void SetUp() override {
        // The pointer passed on aliases the vector: it points at the bytes but shares ownership of
        // the vector, so the data lives as long as any copy of that pointer, even after this local
        // goes out of scope.
        auto archive = std::make_shared<std::vector<uint8_t>>(ZipFolder(FixturePath("deployment")));
        // The && fixes the order: open the archive, load the ini from it, then read the settings,
        // stopping at the first step that fails. A fatal failure in SetUp makes gtest skip the
        // test body, so no test runs on a half-loaded config.
        ASSERT_TRUE(config_.OpenBareArchive({archive, archive->data()}, archive->size()) &&
                    config_.LoadIni("config/cg.txt") && config_.ReadSettings());
    }
    // ASSERT macros need a void function, so a failed decode is only recorded here and the picture
    // is returned as it is. The test then goes on and may report further mismatches that follow
    // from it.
    Picture Decoded(const char* name) {
        DecodedPicture decoded = DecodeMember(config_, name);
        EXPECT_EQ(decoded.result, DecodedPicture::kDecoded) << name << ": " << decoded.problem;
        return decoded.picture;
    }
    // Takes the pixel by value and changes only its alpha; the colour channels are not multiplied
    // by the old alpha.
    static Rgba Opaque(Rgba p) {
        p.a = 255;
        return p;
    }
    // Returns a reference into the layout passed in, so that layout must outlive its use. If no
    // button has the type, the failure is recorded and the first button stands in to keep the
    // reference valid, which needs a non-empty list.
    const GameWindowLayout::Button& Button(const GameWindowLayout& layout, int type) {
        for (const auto& button : layout.buttons)
            if (button.type == type) return button;
        ADD_FAILURE() << "no button of type " << type;
        return layout.buttons.front();
    }

    CClientConfig config_;
};

// Right and bottom are exclusive: a 24-wide button at 600 ends at 624. gtest reports a failure at
// the line in this helper, not at the caller, so the text in what is needed to tell which
// rectangle was wrong.
void ExpectRect(const LayoutRect& r, int left, int top, int right, int bottom, const char* what) {
    EXPECT_EQ(r, (LayoutRect{left, top, right, bottom}))
        << what << ": " << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom;
}

// --- Layout ------------------------------------------------------------------

TEST_F(SamplePreview, TheLauncherPlacesItsButtonsByTheirPicturesAndTheWebAreaByItsSize) {
    LauncherLayout layout = LayOutLauncher(config_.Links(), {640, 420}, [](int link) {
        return link <= 2 ? PictureSize{24, 24} : PictureSize{110, 44};  // the sample's round and wide buttons
    });
    ExpectRect(layout.window, 0, 0, 640, 420, "window");
    // Fatal, because the checks below index into the list.
    ASSERT_EQ(layout.buttons.size(), 6u);
    EXPECT_EQ(layout.buttons[0].link, 1);
    ExpectRect(layout.buttons[0].rect, 600, 14, 624, 38, "close button");
    // Link 5 gets no button, so from there on the index and the link number no longer differ by
    // just one: index 4 holds link 6.
    EXPECT_EQ(layout.buttons[4].link, 6) << "link5 is the web area";
    // The size comes from the callback's answer for link 6: 40 + 110 = 150 and 214 + 44 = 258.
    ExpectRect(layout.buttons[4].rect, 40, 214, 150, 258, "a link button");
    ASSERT_EQ(layout.webAreas.size(), 1u);
    ExpectRect(layout.webAreas[0], 170, 96, 600, 386, "web area");
}

TEST_F(SamplePreview, TheMaximisedGameWindowHasTheBandAloneAndButtonsFromTheRightEdge) {
    GameWindowLayout layout = LayOutGameWindow(config_, {132, 28}, 1200, 700, true);
    ASSERT_EQ(layout.frame.size(), 1u);
    ExpectRect(layout.frame[0].source, 10, 0, 26, 32, "band piece in the sheet");
    // A piece 16 pixels wide in the sheet is stretched over the full 1200; its height of 32 is
    // kept.
    ExpectRect(layout.frame[0].destination, 0, 0, 1200, 32, "band");
    // A negative x counts from the right edge: 1200 - 34 = 1166, and the 26-pixel width gives
    // 1192.
    ExpectRect(Button(layout, kCloseButtonType).picture.destination, 1166, 4, 1192, 26, "close (x=-34)");
    ExpectRect(Button(layout, kCloseButtonType).picture.source, 0, 60, 26, 82, "close's normal picture");
    EXPECT_EQ(Button(layout, kRestoreButtonType).visibility, GameWindowLayout::kShown);
    // Maximise and restore are both in the layout in either state; visibility alone says which one
    // shows.
    EXPECT_EQ(Button(layout, kMaximiseButtonType).visibility, GameWindowLayout::kOtherState);
    ExpectRect(Button(layout, kServerListButtonType).picture.destination, 480, 5, 502, 27, "server list (x=480)");
    EXPECT_EQ(Button(layout, kServerListButtonType).visibility, GameWindowLayout::kLater);
    EXPECT_EQ(Button(layout, kGmChatButtonType).visibility, GameWindowLayout::kLater);
    ExpectRect(layout.page, 0, 32, 1200, 700, "page below the band");
    ExpectRect(layout.logo, 8, 2, 140, 30, "logo");
    ExpectRect(layout.title, 150, 9, 470, 27, "title");
    ExpectRect(layout.accountName, 380, 9, 480, 27, "account name, ending at the server-list button's x");
    EXPECT_FALSE(layout.checkBox);
}

TEST_F(SamplePreview, TheNormalGameWindowHasItsEightPiecesAndButtonsInsideTheSides) {
    GameWindowLayout layout = LayOutGameWindow(config_, {132, 28}, 1000, 600, false);
    ASSERT_EQ(layout.frame.size(), 8u);
    // The window is 1000 wide, so the 8 pixels left free at either end belong to the top corners.
    ExpectRect(layout.frame[2].destination, 8, 0, 992, 32, "top edge between its corners");
    ExpectRect(layout.frame[3].destination, 0, 32, 4, 596, "left edge");
    ExpectRect(layout.frame[7].destination, 4, 596, 996, 600, "bottom edge");
    // The side piece's 4 pixels come off as well: 1000 - 34 - 4 = 962. An x counted from the left
    // moves the other way, 480 + 4 = 484, while y stays as it was when maximised.
    ExpectRect(Button(layout, kCloseButtonType).picture.destination, 962, 4, 988, 26, "close, inside the right piece");
    ExpectRect(Button(layout, kServerListButtonType).picture.destination, 484, 5, 506, 27, "server list + left piece");
    EXPECT_EQ(Button(layout, kMaximiseButtonType).visibility, GameWindowLayout::kShown);
    EXPECT_EQ(Button(layout, kRestoreButtonType).visibility, GameWindowLayout::kOtherState);
    ExpectRect(layout.page, 4, 32, 996, 596, "page inside the frame");
}

// --- Pictures --------------------------------------------------------------------

TEST_F(SamplePreview, TheLauncherShowsTheBackgroundWithItsAlphaAndTheButtonsOverIt) {
    const Picture background = Decoded("config/main1.png");
    const Picture close = Decoded("config/1_n.png");
    LauncherLayout layout = LayOutLauncher(config_.Links(), {background.width, background.height}, [&](int link) {
        Picture normal = Decoded(("config/" + std::to_string(link) + "_n.png").c_str());
        return PictureSize{normal.width, normal.height};
    });
    std::vector<Picture> pictures;
    for (const auto& button : layout.buttons)
        pictures.push_back(Decoded(("config/" + std::to_string(button.link) + "_n.png").c_str()));
    // Pointers are taken only once the vector is full, since a push_back that reallocates would
    // leave earlier ones dangling. Their order follows layout.buttons.
    std::vector<const Picture*> buttons;
    for (const Picture& p : pictures) buttons.push_back(&p);
    Picture launcher = RenderLauncher(layout, background, buttons);

    ASSERT_EQ(launcher.width, 640);
    EXPECT_EQ(launcher.At(0, 0), background.At(0, 0)) << "the soft edge keeps its alpha";
    // Shows that the corner really is translucent; with an opaque corner the check above would
    // prove nothing about alpha.
    EXPECT_LT(launcher.At(0, 0).a, 255);
    // The button starts at 600, 14, so window pixel 612, 26 is its own pixel 12, 12.
    EXPECT_EQ(launcher.At(612, 26), Opaque(close.At(12, 12))) << "the close button's middle";
    ASSERT_EQ(close.At(0, 0).a, 0) << "the round button's corner is transparent black";
    EXPECT_EQ(launcher.At(600, 14), background.At(600, 14)) << "black is the control dialog's key colour";
    EXPECT_EQ(launcher.At(170, 200), preview_colour::kPageArea) << "web area outlined";
    // The last pixel inside the exclusive corner 600, 386.
    EXPECT_EQ(launcher.At(599, 385), preview_colour::kPageArea);
    EXPECT_EQ(launcher.At(300, 200), background.At(300, 200)) << "the background shows through the web area";
}

TEST_F(SamplePreview, TheGameWindowCopiesPiecesAndButtonsOpaqueAndOutlinesWhatItCannotShow) {
    const Picture sheet = Decoded("config/style.png");
    const Picture logo = Decoded("config/logo.png");
    Picture maximised = RenderGameWindow(LayOutGameWindow(config_, {logo.width, logo.height}, 1200, 700, true),
                                         sheet, logo);
    // The band is one column of the top piece stretched: rows keep their colour.
    EXPECT_EQ(maximised.At(700, 16), Opaque(sheet.At(18, 16)));
    // 13, 11 is the middle of a 26 by 22 button, added to its place in the window and to its place
    // in the sheet.
    EXPECT_EQ(maximised.At(1166 + 13, 4 + 11), Opaque(sheet.At(13, 60 + 11))) << "close button, normal picture";
    // Both buttons lie at 1200 - 62 = 1138, so only the sheet column tells them apart: 112 for
    // restore, 28 for maximise.
    EXPECT_EQ(maximised.At(1200 - 62 + 13, 4 + 11), Opaque(sheet.At(112 + 13, 60 + 11)))
        << "restore, not maximise, where both lie";
    EXPECT_EQ(maximised.At(8 + 66, 2 + 14), Opaque(logo.At(66, 14))) << "logo";
    EXPECT_EQ(maximised.At(8, 15), preview_colour::kLogo);
    EXPECT_EQ(maximised.At(150, 15), preview_colour::kTitle);
    // The account name's last column, as its right edge 480 is exclusive; the next column already
    // belongs to the server-list button.
    EXPECT_EQ(maximised.At(479, 15), preview_colour::kAccountName);
    EXPECT_EQ(maximised.At(480, 16), preview_colour::kLater) << "server list: shown after full screen";
    EXPECT_EQ(maximised.At(0, 400), preview_colour::kPageArea);
    EXPECT_EQ(maximised.At(600, 400), (Rgba{0, 0, 0, 255})) << "the page stays black";

    Picture normal = RenderGameWindow(LayOutGameWindow(config_, {logo.width, logo.height}, 1000, 600, false), sheet,
                                      logo);
    EXPECT_EQ(normal.At(0, 0), Opaque(sheet.At(0, 0))) << "top-left corner";
    // The left piece keeps its width, so column 2 matches column 2 of the sheet; only the rows are
    // stretched.
    EXPECT_EQ(normal.At(2, 300), Opaque(sheet.At(2, 40))) << "left edge, stretched down";
    EXPECT_EQ(normal.At(997, 599), Opaque(sheet.At(37, 37))) << "bottom-right corner";
    EXPECT_EQ(normal.At(1000 - 62 - 4 + 13, 15), Opaque(sheet.At(28 + 13, 60 + 11))) << "maximise button";
}

TEST_F(SamplePreview, TheGmChatWindowHasItsFillAndCloseButtonAndOutlinesItsPageAndTitle) {
    const Picture sheet = Decoded("config/style.png");
    std::optional<GmChatLayout> layout = LayOutGmChat(config_);
    // Must be fatal, since the optional is dereferenced below.
    ASSERT_TRUE(layout);
    ExpectRect(layout->close.destination, 398, 6, 424, 28, "close: 434 - 34 - 2, 4 + 2");
    Picture chat = RenderGmChat(*layout, sheet);
    ASSERT_EQ(chat.width, 438);
    ASSERT_EQ(chat.height, 413);
    EXPECT_EQ(chat.At(200, 20), (Rgba{82, 7, 11, 255})) << "the band's fill";
    EXPECT_EQ(chat.At(398 + 13, 6 + 11), Opaque(sheet.At(13, 60 + 11))) << "the close button's normal picture";
    EXPECT_EQ(chat.At(2, 200), preview_colour::kPageArea) << "the page";
    // Third pixel from the right and bottom of the 438 by 413 window, as column 2 above is third
    // from the left.
    EXPECT_EQ(chat.At(435, 410), preview_colour::kPageArea);
    EXPECT_EQ(chat.At(10, 10), preview_colour::kAccountName) << "the GM's name, which the page gives";
    // Unlike the game window, whose page area is black, the inside of this page keeps the window's
    // fill.
    EXPECT_EQ(chat.At(200, 200), (Rgba{82, 7, 11, 255})) << "the page shows the fill";
}

}  // namespace
