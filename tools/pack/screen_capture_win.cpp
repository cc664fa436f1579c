/*
 * Copies a screen rectangle through GDI into a 32-bit bitmap, then repacks it as a Picture.
 */
#include "screen_capture_win.h"

#include <windows.h>

#include "platform/handles.h"

Picture ScreenPicture() { return ScreenPicture(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)); }

Picture ScreenPicture(int left, int top, int width, int height) {
    Picture picture(width, height);
    BITMAPINFO info{};
    // The negative height stores the top row first, the order the loop below reads.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC screen = GetDC(nullptr);
    UniqueMemoryDc memory(CreateCompatibleDC(screen));
    void* bits = nullptr;
    UniqueGdiObject shot(CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (shot && bits) {
        SelectedObject selected(memory.Get(), shot.Get());
        BitBlt(memory.Get(), 0, 0, width, height, screen, left, top, SRCCOPY);
        // GDI may batch the copy; flushing completes it before the bits are read directly.
        GdiFlush();
        const auto* bgrx = static_cast<const uint8_t*>(bits);
        // Bytes lie blue first; the fourth is ignored and alpha set opaque.
        for (size_t i = 0; i < picture.pixels.size(); ++i)
            picture.pixels[i] = {bgrx[4 * i + 2], bgrx[4 * i + 1], bgrx[4 * i], 255};
    }
    ReleaseDC(nullptr, screen);
    return picture;
}
