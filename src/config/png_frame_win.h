#pragma once
// The system's PNG decoder, reached directly. GDI+ reads PNG through the
// same decoder, but its first picture in a process first searches every
// installed codec for one, most of that picture's time; the skins are PNG.
#include <windows.h>
#include <objidl.h>
#include <wincodec.h>

#include "platform/com_ptr.h"

class PngFrame {
public:
    // Reads the picture's header from `stream`, which must be at the
    // picture's start. Not Ready() when the bytes are not PNG, the picture
    // has no size, or the calling thread has no COM apartment or the system
    // no such decoder: GDI+ then reads the bytes (from their start again).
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
