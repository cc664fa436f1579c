#include "preview_render.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "game/side_window_rules.h"
#include "system_text.h"

namespace {

const Rgba kBlack{0, 0, 0, 255};

// Copies `from` of `source` into `to` of `target`, stretched by taking the
// nearest source pixel (as the window's stretching copy does), and sets
// each pixel's alpha to opaque. Pixels outside either picture are skipped.
// With `keyBlack`, black source pixels are not copied.
void Copy(Picture& target, LayoutRect to, const Picture& source, LayoutRect from, bool keyBlack = false) {
    // Besides skipping empty rectangles, this keeps the divisions by the destination's size below
    // from dividing by zero.
    if (to.Width() <= 0 || to.Height() <= 0 || from.Width() <= 0 || from.Height() <= 0) return;
    for (int y = std::max(to.top, 0); y < std::min(to.bottom, target.height); ++y) {
        // Samples at the pixel's centre: doubling both sides expresses the half pixel in whole
        // numbers, and 64 bits leave room for the product. Two source rows stretched to four give
        // 2/8, 6/8, 10/8 and 14/8, so rows 0, 0, 1, 1. Equal sizes map one to one.
        int sy = from.top + int((2 * int64_t(y - to.top) + 1) * from.Height() / (2 * int64_t(to.Height())));
        for (int x = std::max(to.left, 0); x < std::min(to.right, target.width); ++x) {
            int sx = from.left + int((2 * int64_t(x - to.left) + 1) * from.Width() / (2 * int64_t(to.Width())));
            if (!source.Contains(sx, sy)) continue;
            Rgba pixel = source.At(sx, sy);
            // Tests colour alone, so transparent black is skipped too, while (1, 0, 0) is copied.
            if (keyBlack && pixel.r == 0 && pixel.g == 0 && pixel.b == 0) continue;
            pixel.a = 255;
            target.At(x, y) = pixel;
        }
    }
}

LayoutRect Whole(const Picture& picture) { return {0, 0, picture.width, picture.height}; }

// The steps i in [0, steps] at which `start + direction * i` lies in [0, limit).
std::pair<int64_t, int64_t> StepsWithin(int64_t start, int direction, int64_t limit, int64_t steps) {
    int64_t first = direction > 0 ? -start : start - (limit - 1);
    int64_t last = direction > 0 ? limit - 1 - start : start;
    return {std::max<int64_t>(first, 0), std::min<int64_t>(last, steps)};
}

// A line from (x0, y0) to (x1, y1), both ends drawn. Only the steps along
// the longer axis that fall inside the picture are walked: a deployment's
// mistyped size (two billion pixels) is drawn as fast as a sound one.
void Line(Picture& target, int x0, int y0, int x1, int y1, Rgba colour) {
    const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
    const int64_t steps = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
    if (steps == 0) {
        if (target.Contains(x0, y0)) target.At(x0, y0) = colour;
        return;
    }
    const bool alongX = (dx < 0 ? -dx : dx) == steps;
    const auto [first, last] = alongX ? StepsWithin(x0, dx < 0 ? -1 : 1, target.width, steps)
                                      : StepsWithin(y0, dy < 0 ? -1 : 1, target.height, steps);
    for (int64_t i = first; i <= last; ++i) {
        int64_t x = x0 + dx * i / steps, y = y0 + dy * i / steps;
        if (x >= 0 && y >= 0 && x < target.width && y < target.height) target.At(int(x), int(y)) = colour;
    }
}

}  // namespace

void Outline(Picture& target, LayoutRect r, Rgba colour) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    auto plot = [&](int x, int y) {
        if (target.Contains(x, y)) target.At(x, y) = colour;
    };
    // Walked only where the picture is, whatever size the settings give.
    for (int x = std::max(r.left, 0); x < std::min(r.right, target.width); ++x) {
        plot(x, r.top);
        plot(x, r.bottom - 1);
    }
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, target.height); ++y) {
        plot(r.left, y);
        plot(r.right - 1, y);
    }
}

bool InsideSheet(const Picture& sheet, const LayoutRect& from) {
    return from.Width() > 0 && from.Height() > 0 && from.left >= 0 && from.top >= 0 && from.right <= sheet.width &&
           from.bottom <= sheet.height;
}

void MarkMissing(Picture& target, LayoutRect place) {
    if (place.right <= place.left || place.bottom <= place.top)
        place = {place.left, place.top, place.left + kMissingMarkSize, place.top + kMissingMarkSize};
    Outline(target, place, preview_colour::kMissing);
    Line(target, place.left, place.top, place.right - 1, place.bottom - 1, preview_colour::kMissing);
    Line(target, place.right - 1, place.top, place.left, place.bottom - 1, preview_colour::kMissing);
}

Picture RenderLauncher(const LauncherLayout& layout, const Picture& background,
                       const std::vector<const Picture*>& buttonPictures) {
    Picture picture = background;
    for (size_t i = 0; i < layout.buttons.size() && i < buttonPictures.size(); ++i)
        if (buttonPictures[i]) Copy(picture, layout.buttons[i].rect, *buttonPictures[i], Whole(*buttonPictures[i]), true);
    for (const LayoutRect& area : layout.webAreas) Outline(picture, area, preview_colour::kPageArea);
    for (size_t i = 0; i < layout.buttons.size(); ++i)
        if (i >= buttonPictures.size() || !buttonPictures[i]) MarkMissing(picture, layout.buttons[i].rect);
    return picture;
}

Picture RenderGameWindow(const GameWindowLayout& layout, const Picture& sheet, const Picture& logo) {
    Picture picture(layout.width, layout.height, kBlack);
    for (const SheetBlit& piece : layout.frame) Copy(picture, piece.destination, sheet, piece.source);
    // Where the system draws text (pack.exe), the captions and the title
    // are drawn as the windows draw them; elsewhere the title is outlined.
    // The title is the window's own painting, so its buttons and logo
    // (windows of their own) lie over it where they meet.
    const bool texts = SystemDrawsText();
    if (texts) {
        Copy(picture, layout.title, Picture(1, 1, {kTitleBackground.r, kTitleBackground.g, kTitleBackground.b, 255}),
             {0, 0, 1, 1});
        DrawSystemText(picture, layout.title, layout.titleText, layout.titleColour, SystemFont::kBoldGui,
                       TextPlacement::kLeft);
        // The window paints the account name after the title, over it where they meet.
        DrawSystemText(picture, layout.accountName, kSampleAccountName, layout.titleColour, SystemFont::kBoldGui,
                       TextPlacement::kRight);
    }
    for (const GameWindowLayout::Button& button : layout.buttons) {
        if (button.visibility != GameWindowLayout::kShown) continue;
        Copy(picture, button.picture.destination, sheet, button.picture.source);
        if (!texts || button.caption.empty()) continue;
        if (button.disabled)
            DrawDisabledCaption(picture, button.captionBox, button.caption);
        else
            DrawSystemText(picture, button.captionBox, button.caption, button.captionColour, SystemFont::kMenu,
                           TextPlacement::kCentred);
    }
    Copy(picture, layout.logo, logo, Whole(logo));

    Outline(picture, layout.page, preview_colour::kPageArea);
    Outline(picture, layout.logo, preview_colour::kLogo);
    if (!texts) {
        Outline(picture, layout.title, preview_colour::kTitle);
        Outline(picture, layout.accountName, preview_colour::kAccountName);
    }
    for (const GameWindowLayout::Button& button : layout.buttons)
        if (button.visibility == GameWindowLayout::kLater) Outline(picture, button.picture.destination, preview_colour::kLater);
    if (layout.checkBox) Outline(picture, *layout.checkBox, preview_colour::kLater);

    for (const SheetBlit& piece : layout.frame)
        if (!InsideSheet(sheet, piece.source)) MarkMissing(picture, piece.destination);
    for (const GameWindowLayout::Button& button : layout.buttons)
        if (button.visibility != GameWindowLayout::kOtherState && !InsideSheet(sheet, button.picture.source))
            MarkMissing(picture, button.picture.destination);
    if (logo.width <= 0 || logo.height <= 0) MarkMissing(picture, layout.logo);
    return picture;
}

GmChatDrawing DrawGmChat(const GmChatLayout& layout, const Picture& sheet, const std::string& title) {
    GmChatDrawing drawing{
        Picture(layout.width, layout.height, {kGmChatBackground.r, kGmChatBackground.g, kGmChatBackground.b, 255}),
        false};
    Picture& picture = drawing.picture;
    drawing.systemDrew =
        SystemDrawsText() && DrawFrameEdgesInto(picture, {kGmChatFrame.r, kGmChatFrame.g, kGmChatFrame.b, 255});
    if (drawing.systemDrew && !title.empty())
        DrawSystemText(picture, layout.title, title, layout.titleColour, SystemFont::kBoldGui, TextPlacement::kLeft);
    // The close button is a window of its own, over the painting, its
    // picture at its own size.
    const LayoutRect& to = layout.close.destination;
    Copy(picture, to, sheet, {layout.close.source.left, layout.close.source.top,
                              layout.close.source.left + to.Width(), layout.close.source.top + to.Height()});
    if (drawing.systemDrew && !layout.closeCaption.empty())
        DrawSystemText(picture, layout.closeCaptionBox, layout.closeCaption, layout.closeCaptionColour,
                       SystemFont::kMenu, TextPlacement::kCentred);
    return drawing;
}

Picture RenderGmChat(const GmChatLayout& layout, const Picture& sheet) {
    GmChatDrawing drawing = DrawGmChat(layout, sheet, kSampleGmName);
    Picture& picture = drawing.picture;
    Outline(picture, layout.page, preview_colour::kPageArea);
    if (!drawing.systemDrew) Outline(picture, layout.title, preview_colour::kAccountName);
    if (!InsideSheet(sheet, layout.close.source)) MarkMissing(picture, layout.close.destination);
    return picture;
}
