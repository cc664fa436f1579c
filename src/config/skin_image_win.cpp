// Decoding archive members into pictures.
#include "config/skin_image_win.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <gdiplus.h>

#include "config/client_config.h"
#include "config/png_frame_win.h"
#include "config/startup_messages.h"
#include "platform/com_ptr.h"

namespace {

// A stream over a movable global copy of `bytes`; the stream frees the
// block on its last release, so a GDI+ bitmap that keeps reading from it
// can own it.
ComPtr<IStream> StreamOverCopy(const std::vector<uint8_t>& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, std::max<size_t>(bytes.size(), 1));
    if (!block) return {};
    if (void* target = GlobalLock(block)) {
        if (!bytes.empty()) std::memcpy(target, bytes.data(), bytes.size());
        GlobalUnlock(block);
    }
    ComPtr<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(block, TRUE, stream.Put()))) {
        GlobalFree(block);
        return {};
    }
    return stream;
}

// Back to the picture's first byte, for GDI+ after the PNG decoder declined.
bool Rewind(IStream* stream) {
    LARGE_INTEGER start{};
    return SUCCEEDED(stream->Seek(start, STREAM_SEEK_SET, nullptr));
}

// A 32-bit top-down DIB section of the given size, and its pixels.
UniqueGdiObject MakeDib(int width, int height, void** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down, like GDI+ rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    *bits = nullptr;
    UniqueGdiObject dib(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0));
    return *bits ? std::move(dib) : UniqueGdiObject();
}

}  // namespace

bool CSkinImage::Load(IStream* stream) {
    if (PngFrame png(stream); png.Ready()) {
        void* bits = nullptr;
        UniqueGdiObject dib = MakeDib(int(png.Width()), int(png.Height()), &bits);
        // Straight alpha, as GDI+ gives it below.
        if (!dib || !png.CopyPixels(GUID_WICPixelFormat32bppBGRA, png.Width() * 4, static_cast<BYTE*>(bits)))
            return false;
        bitmap_ = std::move(dib);
        width_ = int(png.Width());
        height_ = int(png.Height());
        return true;
    }
    if (!Rewind(stream)) return false;
    Gdiplus::Bitmap picture(stream, FALSE);
    if (picture.GetLastStatus() != Gdiplus::Ok) return false;
    int width = int(picture.GetWidth()), height = int(picture.GetHeight());
    if (width <= 0 || height <= 0) return false;

    void* bits = nullptr;
    UniqueGdiObject dib = MakeDib(width, height, &bits);
    if (!dib) return false;

    // GDI+ writes the pixels straight into the DIB section.
    Gdiplus::BitmapData target{};
    target.Width = UINT(width);
    target.Height = UINT(height);
    target.Stride = width * 4;
    target.PixelFormat = PixelFormat32bppARGB;
    target.Scan0 = bits;
    Gdiplus::Rect all(0, 0, width, height);
    if (picture.LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                         PixelFormat32bppARGB, &target) != Gdiplus::Ok)
        return false;
    picture.UnlockBits(&target);

    bitmap_ = std::move(dib);
    width_ = width;
    height_ = height;
    return true;
}

bool CSkinImage::Load(const std::vector<uint8_t>& bytes) {
    ComPtr<IStream> stream = StreamOverCopy(bytes);
    return stream && Load(stream.Get());
}

namespace {
// Picture bytes decoded as far as their size, ready to write their pixels,
// premultiplied, into a bitmap of that size.
class PremultipliedSource {
public:
    explicit PremultipliedSource(IStream* stream) : png_(stream) {
        if (png_.Ready()) {
            width_ = int(png_.Width());
            height_ = int(png_.Height());
        } else if (Rewind(stream)) {
            gdiplus_ = std::make_unique<Gdiplus::Bitmap>(stream, FALSE);
            if (gdiplus_->GetLastStatus() == Gdiplus::Ok) {
                width_ = int(gdiplus_->GetWidth());
                height_ = int(gdiplus_->GetHeight());
            }
        }
    }
    // A size of nothing: no picture.
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Into `target`, which must be of the picture's size.
    bool WriteInto(Gdiplus::Bitmap& target) const {
        Gdiplus::Rect all(0, 0, width_, height_);
        if (all.IsEmptyArea() || int(target.GetWidth()) != width_ || int(target.GetHeight()) != height_)
            return false;
        Gdiplus::BitmapData pixels{};
        if (target.LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppPARGB, &pixels) != Gdiplus::Ok)
            return false;
        bool written = false;
        if (gdiplus_) {
            // GDI+ writes its pixels, premultiplied, straight into the target's
            // (each lock keeps its own record of the same memory).
            Gdiplus::BitmapData copy = pixels;
            written = gdiplus_->LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                                         PixelFormat32bppPARGB, &copy) == Gdiplus::Ok;
            if (written) gdiplus_->UnlockBits(&copy);
        } else {
            written = png_.CopyPixels(GUID_WICPixelFormat32bppPBGRA, UINT(pixels.Stride),
                                      static_cast<BYTE*>(pixels.Scan0));
        }
        target.UnlockBits(&pixels);
        return written;
    }

private:
    PngFrame png_;
    std::unique_ptr<Gdiplus::Bitmap> gdiplus_;  // what the PNG decoder declined
    int width_ = 0;
    int height_ = 0;
};
}  // namespace

Gdiplus::Bitmap* DecodePremultiplied(const std::vector<uint8_t>& bytes) {
    ComPtr<IStream> stream = StreamOverCopy(bytes);
    if (!stream) return nullptr;
    PremultipliedSource source(stream.Get());
    if (source.Width() <= 0 || source.Height() <= 0) return nullptr;
    auto premultiplied = std::make_unique<Gdiplus::Bitmap>(source.Width(), source.Height(), PixelFormat32bppPARGB);
    if (premultiplied->GetLastStatus() != Gdiplus::Ok || !source.WriteInto(*premultiplied)) return nullptr;
    return premultiplied.release();
}

bool DecodePremultipliedInto(const std::vector<uint8_t>& bytes, Gdiplus::Bitmap& target) {
    ComPtr<IStream> stream = StreamOverCopy(bytes);
    return stream && PremultipliedSource(stream.Get()).WriteInto(target);
}

bool CClientConfig::LoadSkinImage(const char* name, CSkinImage& image) {
    auto bytes = ReadMember(name);
    if (!bytes) {
        Report(startup_text::kPictureMissing, startup_text::kCaption);
        return false;
    }
    return image.Load(*bytes);
}

bool CClientConfig::LoadSkinBitmap(const char* name, Gdiplus::Bitmap** bitmap) {
    auto bytes = ReadMember(name);
    if (!bytes) {
        Report(startup_text::kPictureMissing, startup_text::kCaption);
        return false;
    }
    ComPtr<IStream> stream = StreamOverCopy(*bytes);
    if (!stream) return false;
    // The bitmap reads its pixels from the stream later and holds its own
    // reference to it; ours goes with `stream`.
    *bitmap = new Gdiplus::Bitmap(stream.Get(), FALSE);
    return true;
}

HBITMAP CutBitmap(HBITMAP source, int x, int y, int width, int height) {
    UniqueMemoryDc sourceDc(CreateCompatibleDC(nullptr));
    if (!sourceDc) return nullptr;
    SelectedObject selectedSource(sourceDc.Get(), source);
    UniqueMemoryDc pieceDc(CreateCompatibleDC(sourceDc.Get()));
    // Compatible with a DC holding a DIB section: a DIB section of the same
    // format, so 32-bit pieces keep their alpha bytes.
    HBITMAP piece = CreateCompatibleBitmap(sourceDc.Get(), width, height);
    if (!pieceDc || !piece) {
        if (piece) DeleteObject(piece);
        return nullptr;
    }
    {
        SelectedObject selectedPiece(pieceDc.Get(), piece);
        BitBlt(pieceDc.Get(), 0, 0, width, height, sourceDc.Get(), x, y, SRCCOPY);
    }
    return piece;
}

ButtonPictures CutButtonPictures(const CSkinImage& sheet, const GamePicItem& picture) {
    auto cut = [&](int k) { return CutBitmap(sheet.Get(), picture.x, picture.PictureTop(k), picture.width, picture.height); };
    return {cut(0), cut(1), cut(2)};
}
