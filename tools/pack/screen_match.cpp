#include "screen_match.h"

#include <algorithm>
#include <cstdlib>

#include "preview_render.h"
#include "system_text.h"

namespace {

const Rgba kNotCompared{0, 0, 0, 0};

// Marks a rectangle as not compared.
void Exclude(Picture& picture, const LayoutRect& r) {
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, picture.height); ++y)
        for (int x = std::max(r.left, 0); x < std::min(r.right, picture.width); ++x) picture.At(x, y) = kNotCompared;
}

// A pixel of straight alpha over black, opaque.
Rgba OverBlack(Rgba p) {
    auto times = [&](uint8_t channel) { return uint8_t((channel * p.a + 127) / 255); };
    return {times(p.r), times(p.g), times(p.b), 255};
}

}  // namespace

Picture ExpectedLauncherScreen(const LauncherLayout& layout, const Picture& background,
                               const std::vector<const Picture*>& buttonPictures) {
    Picture over(background.width, background.height);
    for (size_t i = 0; i < over.pixels.size(); ++i) over.pixels[i] = OverBlack(background.pixels[i]);
    // The preview's own drawing of the buttons (opaque, black keyed out)
    // over the background as the display shows it.
    Picture picture = RenderLauncher(LauncherLayout{layout.window, layout.buttons, {}}, over, buttonPictures);
    for (const LayoutRect& area : layout.webAreas) Exclude(picture, area);
    return picture;
}

Picture ExpectedGameWindowScreen(const GameWindowLayout& layout, const Picture& sheet, const Picture& logo) {
    Picture picture = RenderGameWindow(layout, sheet, logo);
    Exclude(picture, layout.page);
    // Texts the preview could not draw, and the account name, which only
    // the platform's answer gives.
    if (!SystemDrawsText()) Exclude(picture, layout.title);
    Exclude(picture, layout.accountName);
    for (const GameWindowLayout::Button& button : layout.buttons) {
        if (button.visibility == GameWindowLayout::kLater) Exclude(picture, button.picture.destination);
        if (!SystemDrawsText() && !button.caption.empty()) Exclude(picture, button.captionBox);
    }
    if (layout.checkBox) Exclude(picture, *layout.checkBox);
    // The logo's outline is the preview's, not the window's: its own pixels again.
    Picture logoOnly(layout.width, layout.height);
    for (int y = std::max(layout.logo.top, 0); y < std::min(layout.logo.bottom, layout.height); ++y)
        for (int x = std::max(layout.logo.left, 0); x < std::min(layout.logo.right, layout.width); ++x) {
            int lx = x - layout.logo.left, ly = y - layout.logo.top;
            if (!logo.Contains(lx, ly)) continue;
            Rgba p = logo.At(lx, ly);
            p.a = 255;
            picture.At(x, y) = p;
        }
    return picture;
}

Picture ExpectedGmChatScreen(const GmChatLayout& layout, const Picture& sheet, const std::string& title) {
    GmChatDrawing drawing = DrawGmChat(layout, sheet, title);
    Picture& picture = drawing.picture;
    if (!drawing.systemDrew) {
        // The edges' line, the title and the close button's caption, which only the system draws.
        Exclude(picture, {0, 0, picture.width, 3});
        Exclude(picture, {0, picture.height - 3, picture.width, picture.height});
        Exclude(picture, {0, 0, 3, picture.height});
        Exclude(picture, {picture.width - 3, 0, picture.width, picture.height});
        Exclude(picture, layout.title);
        if (!layout.closeCaption.empty()) Exclude(picture, layout.closeCaptionBox);
    }
    Exclude(picture, layout.page);
    return picture;
}

bool ScreenComparison::Matches() const {
    // Anti-aliased edges may differ a little; a missing or moved element
    // differs in far more pixels than this.
    return compared > 0 && differing <= std::max(8, compared / 2000);
}

ScreenComparison CompareWithScreen(const Picture& expected, const Picture& shown, int left, int top,
                                   int tolerance) {
    ScreenComparison result;
    result.difference = Picture(expected.width, expected.height);
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x) {
            const Rgba& want = expected.At(x, y);
            bool onScreen = shown.Contains(left + x, top + y);
            Rgba seen = onScreen ? shown.At(left + x, top + y) : Rgba{0, 0, 0, 255};
            Rgba dimmed{uint8_t(seen.r / 3), uint8_t(seen.g / 3), uint8_t(seen.b / 3), 255};
            if (want.a == 0) {
                result.difference.At(x, y) = {dimmed.r, dimmed.g, uint8_t(std::min(255, dimmed.b + 96)), 255};
                continue;
            }
            ++result.compared;
            bool same = onScreen && std::abs(want.r - seen.r) <= tolerance && std::abs(want.g - seen.g) <= tolerance &&
                        std::abs(want.b - seen.b) <= tolerance;
            if (same) {
                result.difference.At(x, y) = dimmed;
            } else {
                ++result.differing;
                result.difference.At(x, y) = {255, 0, 0, 255};
            }
        }
    return result;
}
