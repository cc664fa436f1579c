#pragma once
// The system's PNG decoder, reached directly: the skins are PNG, and a
// process's first picture through GDI+ has every installed codec searched
// for one first, most of that picture's time (under Wine, where GDI+ then
// reads PNG through this same decoder).
#include <windows.h>
#include <objidl.h>
#include <wincodec.h>

#include "platform/com_ptr.h"

class PngFrame {
public:
    // Reads the picture's header from `stream`, which must be at the
    // picture's start. Not Ready() when the bytes are not PNG, the picture
    // has no size, or the calling thread has no COM apartment or the system
    // no such decoder.
    explicit PngFrame(IStream* stream);

    bool Ready() const { return bool(frame_); }
    UINT Width() const { return width_; }
    UINT Height() const { return height_; }
    // The pixels converted to `format` (32 bits a pixel), rows top-down
    // `stride` bytes apart.
    bool CopyPixels(const WICPixelFormatGUID& format, UINT stride, BYTE* pixels) const;

private:
    ComPtr<IWICBitmapFrameDecode> frame_;
    UINT width_ = 0;
    UINT height_ = 0;
};
