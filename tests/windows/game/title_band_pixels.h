#pragma once
// The game window's title band as the screen shows it, and as it should
// look: the band's own rows with the title and the account name drawn over
// them by GDI, with the window's font, from the texts a test expects. The
// two are compared pixel by pixel, so a text that is not drawn, drawn
// elsewhere, drawn from other bytes or cut differently shows up.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class CClientConfig;

// A rectangle of a window's client area, as 32-bit pixels (0x00RRGGBB),
// rows top first.
struct BandPixels {
    RECT region{};
    std::vector<uint32_t> pixels;

    int Width() const { return region.right - region.left; }
    int Height() const { return region.bottom - region.top; }
    // The pixel at client point (x, y), which must lie in the region.
    uint32_t At(int x, int y) const { return pixels[size_t((y - region.top) * Width() + (x - region.left))]; }
};

// The pixels of `region` of the window's client area, as they are now.
BandPixels CaptureClient(HWND window, const RECT& region);

// A text the window draws in its band: into `box` (client coordinates),
// with DrawText's `format`, in `colour`, with the title font (the default
// GUI font made bold); `fill` first fills the box with `fillColour`.
struct BandText {
    RECT box{};
    std::string bytes;  // in the code page the window draws with (GBK)
    UINT format = 0;
    COLORREF colour = RGB(255, 255, 255);
    bool fill = false;
    COLORREF fillColour = 0;
};

// The band's background rows, top first: the sample's band piece is one
// colour per row, so stretched it keeps those colours.
std::vector<COLORREF> BandRowsOfSheet(CClientConfig& config, int pieceX, int pieceY, int height);

// `region` filled row by row with `rows`, then the texts drawn in order.
BandPixels DrawBand(const RECT& region, const std::vector<COLORREF>& rows, const std::vector<BandText>& texts);

// How many pixels differ between two captures of the same region inside
// `box` (the whole region when `box` is empty), and where the first one is.
struct BandDifference {
    int count = 0;
    POINT first{-1, -1};
};
BandDifference Compare(const BandPixels& actual, const BandPixels& expected, const RECT& box = {});
