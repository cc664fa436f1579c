/*
 * Produces two pictures of the same client rectangle and compares them. CaptureClient copies the
 * pixels out of a live window, while DrawBand paints the expected ones with GDI from row colours,
 * which BandRowsOfSheet can read from the skin sheet, and a list of texts. Both draw on a Canvas
 * and leave through its Pixels method, so they share one layout and one masking of the fourth
 * byte, which lets Compare test plain integers for equality.
 */
#include "game/title_band_pixels.h"

#include <gtest/gtest.h>

#include <cstring>

#include "config/client_config.h"
#include "config/skin_image_win.h"
#include "platform/handles.h"

namespace {

// A 32-bit top-down DIB section selected into a memory DC: what GDI draws
// on it can be read back as plain pixels.
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        // A negative height puts the top row first in memory, the order BandPixels::At indexes by.
        // At 32 bits a row needs no padding, so Pixels can copy the whole block at once.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        HDC screen = GetDC(nullptr);
        dc_.Reset(CreateCompatibleDC(screen));
        bitmap_.Reset(CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits_, nullptr, 0));
        ReleaseDC(nullptr, screen);
        previous_ = SelectObject(dc_.Get(), bitmap_.Get());
    }
    // A bitmap still selected into a DC can't be deleted, so the old one goes back before the
    // members are destroyed.
    ~Canvas() { SelectObject(dc_.Get(), previous_); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC Dc() const { return dc_.Get(); }
    BandPixels Pixels(const RECT& region) {
        // GDI may batch its calls; without the flush, bits_ could be read before the last drawing
        // has reached it.
        GdiFlush();
        BandPixels result{region, std::vector<uint32_t>(size_t(width_) * size_t(height_))};
        std::memcpy(result.pixels.data(), bits_, result.pixels.size() * sizeof(uint32_t));
        // Only the colour counts: GDI leaves the fourth byte as it likes.
        for (uint32_t& pixel : result.pixels) pixel &= 0x00FFFFFF;
        return result;
    }

private:
    int width_;
    int height_;
    UniqueMemoryDc dc_;
    UniqueGdiObject bitmap_;
    void* bits_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

// The window's title font: the default GUI font, bold.
UniqueGdiObject TitleFont() {
    LOGFONTA description{};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof description, &description);
    description.lfWeight = FW_BOLD;
    return UniqueGdiObject(CreateFontIndirectA(&description));
}

}  // namespace

BandPixels CaptureClient(HWND window, const RECT& region) {
    Canvas canvas(region.right - region.left, region.bottom - region.top);
    HDC dc = GetDC(window);
    BitBlt(canvas.Dc(), 0, 0, region.right - region.left, region.bottom - region.top, dc, region.left, region.top,
           SRCCOPY);
    ReleaseDC(window, dc);
    return canvas.Pixels(region);
}

std::vector<COLORREF> BandRowsOfSheet(CClientConfig& config, int pieceX, int pieceY, int height) {
    CSkinImage sheet;
    // A failed load is recorded without stopping the function, so the caller still gets `height`
    // entries.
    EXPECT_TRUE(config.LoadSkinImage("config/style.png", sheet));
    UniqueMemoryDc memory(CreateCompatibleDC(nullptr));
    SelectedObject selected(memory.Get(), sheet.Get());
    std::vector<COLORREF> rows;
    for (int y = 0; y < height; ++y) rows.push_back(GetPixel(memory.Get(), pieceX, pieceY + y));
    return rows;
}

BandPixels DrawBand(const RECT& region, const std::vector<COLORREF>& rows, const std::vector<BandText>& texts) {
    Canvas canvas(region.right - region.left, region.bottom - region.top);
    HDC dc = canvas.Dc();
    // Rows are indexed by client y: with region.top at 5, canvas row 0 takes rows[5]. Canvas rows
    // past the end of `rows` are not filled.
    for (int y = 0; y < region.bottom - region.top && y + region.top < int(rows.size()); ++y) {
        UniqueGdiObject brush(CreateSolidBrush(rows[size_t(y + region.top)]));
        RECT row{0, y, region.right - region.left, y + 1};
        FillRect(dc, &row, static_cast<HBRUSH>(brush.Get()));
    }
    // Draw in client coordinates, as the window does.
    SetViewportOrgEx(dc, -region.left, -region.top, nullptr);
    UniqueGdiObject font = TitleFont();
    SelectedObject selectedFont(dc, font.Get());
    SetBkMode(dc, TRANSPARENT);
    for (const BandText& text : texts) {
        // DrawTextA takes a writable rectangle, so it gets a copy.
        RECT box = text.box;
        if (text.fill) {
            UniqueGdiObject brush(CreateSolidBrush(text.fillColour));
            FillRect(dc, &box, static_cast<HBRUSH>(brush.Get()));
        }
        SetTextColor(dc, text.colour);
        DrawTextA(dc, text.bytes.c_str(), -1, &box, text.format);
    }
    SetViewportOrgEx(dc, 0, 0, nullptr);
    return canvas.Pixels(region);
}

BandDifference Compare(const BandPixels& actual, const BandPixels& expected, const RECT& box) {
    BandDifference difference;
    if (actual.pixels.size() != expected.pixels.size() || !EqualRect(&actual.region, &expected.region)) {
        ADD_FAILURE() << "not the same region";
        // A count of -1 keeps a mismatch of regions from passing for zero differences.
        difference.count = -1;
        return difference;
    }
    // At does no bounds check, so a box that isn't empty must lie inside the region.
    RECT within = IsRectEmpty(&box) ? actual.region : box;
    for (int y = within.top; y < within.bottom; ++y)
        for (int x = within.left; x < within.right; ++x)
            if (actual.At(x, y) != expected.At(x, y)) {
                // The scan runs row by row, so `first` is the leftmost differing pixel of the
                // topmost differing row; it stays at (-1, -1) when none differs.
                if (difference.count++ == 0) difference.first = {x, y};
            }
    return difference;
}
