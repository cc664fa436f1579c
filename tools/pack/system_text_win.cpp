#include "system_text.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>

#include "game/layout_win.h"
#include "platform/handles.h"
#include "skin/caption_font_win.h"

namespace {

// The fonts the windows choose: the skinned buttons' caption font (the
// buttons' own choice), and the game window's bold GUI font.
HFONT CreateFontFor(SystemFont which, HDC dc) {
    if (which == SystemFont::kMenu) return CreateCaptionFont(dc);
    LOGFONTA font{};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    font.lfWeight = FW_BOLD;
    return CreateFontIndirectA(&font);
}

}  // namespace

bool SystemDrawsText() { return true; }

bool DrawSystemText(Picture& picture, const LayoutRect& box, const std::string& text, Rgba colour, SystemFont font,
                    TextPlacement placement) {
    // The box's pixels go into a section of the box's size, the text is
    // drawn over them there, and they come back (their alpha kept).
    const int left = std::max(box.left, 0), top = std::max(box.top, 0);
    const int width = std::min(box.right, picture.width) - left, height = std::min(box.bottom, picture.height) - top;
    if (width <= 0 || height <= 0) return true;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    void* bits = nullptr;
    UniqueGdiObject section(CreateDIBSection(dc.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!section || !bits) return false;
    auto* bgrx = static_cast<uint8_t*>(bits);
    auto each = [&](auto&& step) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) step(picture.At(left + x, top + y), bgrx + 4 * (size_t(y) * size_t(width) + size_t(x)));
    };
    each([](const Rgba& p, uint8_t* q) { q[0] = p.b, q[1] = p.g, q[2] = p.r, q[3] = 0; });
    {
        SelectedObject selected(dc.Get(), section.Get());
        UniqueGdiObject chosen(CreateFontFor(font, dc.Get()));
        SelectedObject selectedFont(dc.Get(), chosen ? chosen.Get() : GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc.Get(), TRANSPARENT);
        SetTextColor(dc.Get(), RGB(colour.r, colour.g, colour.b));
        // The box as the window gives it, which may reach beyond the picture.
        RECT r{box.left - left, box.top - top, box.right - left, box.bottom - top};
        const UINT format = placement == TextPlacement::kCentred ? DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX
                            : placement == TextPlacement::kRight ? DT_RIGHT | DT_VCENTER | DT_NOPREFIX
                                                                 : DT_VCENTER | DT_NOPREFIX;
        DrawTextA(dc.Get(), text.c_str(), int(text.size()), &r, format);
        GdiFlush();
    }
    each([](Rgba& p, const uint8_t* q) { p = {q[2], q[1], q[0], p.a}; });
    return true;
}

bool DrawDisabledCaption(Picture& picture, const LayoutRect& box, const std::string& text) {
    auto colour = [](int index) {
        COLORREF c = GetSysColor(index);
        return Rgba{GetRValue(c), GetGValue(c), GetBValue(c), 255};
    };
    const LayoutRect up{box.left - 1, box.top - 1, box.right - 1, box.bottom - 1};
    // The grey text's box reaches one pixel beyond the first's: drawn on the union.
    return DrawSystemText(picture, box, text, colour(COLOR_BTNHIGHLIGHT), SystemFont::kMenu, TextPlacement::kCentred) &&
           DrawSystemText(picture, up, text, colour(COLOR_GRAYTEXT), SystemFont::kMenu, TextPlacement::kCentred);
}

bool DrawFrameEdgesInto(Picture& picture, Rgba colour) {
    if (picture.width <= 0 || picture.height <= 0) return true;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), picture.width, -picture.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    void* bits = nullptr;
    UniqueGdiObject section(CreateDIBSection(dc.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!section || !bits) return false;
    auto* bgrx = static_cast<uint8_t*>(bits);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        const Rgba& p = picture.pixels[i];
        bgrx[4 * i] = p.b, bgrx[4 * i + 1] = p.g, bgrx[4 * i + 2] = p.r;
    }
    {
        SelectedObject selected(dc.Get(), section.Get());
        DrawFrameEdges(dc.Get(), RECT{0, 0, picture.width, picture.height}, RGB(colour.r, colour.g, colour.b));
        GdiFlush();
    }
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = {bgrx[4 * i + 2], bgrx[4 * i + 1], bgrx[4 * i], picture.pixels[i].a};
    return true;
}
