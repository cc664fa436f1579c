#pragma once
// Pictures decoded from the archive: a GDI bitmap for buttons and sprite
// sheets (CSkinImage), and cutting pieces out of a sheet.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "config/config_records.h"
#include <objidl.h>

#include "platform/handles.h"

// A decoded picture as a DIB section. Pictures with alpha become 32-bit
// top-down DIBs with their straight alpha bytes kept; others are 32-bit and opaque.
class CSkinImage {
public:
    HBITMAP Get() const { return static_cast<HBITMAP>(bitmap_.Get()); }
    // Hands the bitmap to a new owner (a control).
    HBITMAP Detach() { return static_cast<HBITMAP>(bitmap_.Release()); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool IsNull() const { return !bitmap_; }

    // Decodes a picture: PNG with the system's PNG decoder; JPEG, BMP, GIF
    // and any PNG that decoder declines with GDI+.
    bool Load(IStream* stream);
    // The same for picture bytes, except that the common PNG (ReadCommonPng)
    // is read by the program itself.
    bool Load(const std::vector<uint8_t>& bytes);

private:
    UniqueGdiObject bitmap_;
    int width_ = 0;
    int height_ = 0;
};

namespace Gdiplus {
class Bitmap;
}

// Picture bytes decoded into a GDI+ bitmap of premultiplied pixels (the
// form layered windows are composed in, so composing only copies); null
// when they do not decode into a picture of some size. The caller owns it.
Gdiplus::Bitmap* DecodePremultiplied(const std::vector<uint8_t>& bytes);
// The same into `target`, a premultiplied bitmap already made at the size the
// picture declares (so a window of that size can be made while it decodes);
// false when the bytes do not decode into a picture of exactly that size.
bool DecodePremultipliedInto(const std::vector<uint8_t>& bytes, Gdiplus::Bitmap& target);

// A copy of the rectangle (x, y, width, height) of `source`, same pixel
// format, alpha bytes included. The caller owns the result.
HBITMAP CutBitmap(HBITMAP source, int x, int y, int width, int height);

// A button's normal, pressed and hover pictures: the three pictures of the
// sheet's piece `picture`, one below the other. The caller owns them.
struct ButtonPictures {
    HBITMAP normal;
    HBITMAP pressed;
    HBITMAP hover;
};
ButtonPictures CutButtonPictures(const CSkinImage& sheet, const GamePicItem& picture);
