#include "skin/skin_button_rules.h"

#include <algorithm>

ButtonKind ButtonKindFromStyle(uint32_t style) {
    uint32_t low = style & 0xFFFF;
    // All bits must match: style 2 fails both tests and stays a push button.
    if ((low & 3) == 3) return ButtonKind::kCheckBox;
    if ((low & 9) == 9) return ButtonKind::kRadio;
    return ButtonKind::kPush;
}

int ClampDrawMode(int mode) { return std::clamp(mode, 0, 2); }

std::vector<Tile> TileArea(int width, int height, int tileWidth, int tileHeight) {
    std::vector<Tile> tiles;
    if (tileWidth <= 0 || tileHeight <= 0) return tiles;
    // A width of 10 with tiles of 4 gives tiles at 0, 4 and 8, the last cut to 2.
    for (int y = 0; y < height; y += tileHeight)
        for (int x = 0; x < width; x += tileWidth)
            tiles.push_back({x, y, std::min(tileWidth, width - x), std::min(tileHeight, height - y)});
    return tiles;
}

int CaptionFontHeight(int menuFontHeight, int dpi) {
    if (dpi <= 0) return menuFontHeight;
    // To the nearest pixel, halves away from zero, as the system scales.
    int64_t scaled = int64_t(menuFontHeight) * 96;
    int64_t half = dpi / 2;
    return int((scaled < 0 ? scaled - half : scaled + half) / dpi);
}

int ClampFocusMargin(int margin) { return margin < 0 ? 0 : margin; }

int CaptionInset(int focusMargin) { return ClampFocusMargin(focusMargin) + 2; }

std::string LinkFromSetting(const std::string& text) {
    std::string link = text;
    std::replace(link.begin(), link.end(), ';', '&');
    return link;
}
