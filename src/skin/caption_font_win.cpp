#include "skin/caption_font_win.h"

#include <cstddef>

#include "skin/skin_button_rules.h"

// The program is DPI-aware, so the menu font grows with the display's scale
// while the buttons keep the pixel size of their pictures: at 120 dpi a
// four-character caption of a 60-pixel button ("清理缓存") needed 60 of its
// 56 pixels and was cut. Scaling the caption with the pictures (not at all)
// keeps every caption where the deployer saw it fit; a font chosen from the
// button's height instead would change every deployment's look at 96 dpi
// too. The structure is the size every Windows version accepts (without the
// padded border width).
HFONT CreateCaptionFont(HDC dc) {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = offsetof(NONCLIENTMETRICSA, iPaddedBorderWidth);
    if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0)) return nullptr;
    LOGFONTA font = metrics.lfMenuFont;
    font.lfHeight = CaptionFontHeight(font.lfHeight, GetDeviceCaps(dc, LOGPIXELSY));
    font.lfWidth = CaptionFontHeight(font.lfWidth, GetDeviceCaps(dc, LOGPIXELSX));
    return CreateFontIndirectA(&font);
}
