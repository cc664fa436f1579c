#include "screen_capture_win.h"

#include <windows.h>

Picture ScreenPicture() {
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    Picture picture(width, height);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP shot = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (shot && bits) {
        HGDIOBJ previous = SelectObject(memory, shot);
        BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
        GdiFlush();
        const auto* bgrx = static_cast<const uint8_t*>(bits);
        for (size_t i = 0; i < picture.pixels.size(); ++i)
            picture.pixels[i] = {bgrx[4 * i + 2], bgrx[4 * i + 1], bgrx[4 * i], 255};
        SelectObject(memory, previous);
        DeleteObject(shot);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return picture;
}
