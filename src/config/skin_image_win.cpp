// Decoding archive members into pictures.
#include "config/skin_image_win.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <gdiplus.h>

#include "config/client_config.h"
#include "config/png_frame_win.h"
#include "config/png_pixels.h"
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

// The pixel forms the windows use: straight alpha (buttons, the logo, the
// sprite sheet) or premultiplied (the launcher's layered picture).
enum class Alpha { kStraight, kPremultiplied };

// A picture in a stream, read as far as its size: by the system's PNG
// decoder, or by GDI+ for anything else, or for a PNG that decoder declines
// (then or when its pixels are asked for).
class StreamPicture {
public:
    explicit StreamPicture(IStream* stream) : stream_(stream), png_(stream) {
        if (png_.Ready()) {
            width_ = int(png_.Width());
            height_ = int(png_.Height());
        } else {
            ReadWithGdiplus();
        }
    }
    // 0 by 0 when the bytes are no picture.
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Its pixels into 32-bit memory of the picture's size, rows top-down
    // `stride` bytes apart.
    bool CopyPixels(Alpha alpha, int stride, void* pixels) {
        if (!gdiplus_) {
            const WICPixelFormatGUID& format =
                alpha == Alpha::kStraight ? GUID_WICPixelFormat32bppBGRA : GUID_WICPixelFormat32bppPBGRA;
            if (png_.CopyPixels(format, UINT(stride), static_cast<BYTE*>(pixels))) return true;
            int width = width_, height = height_;
            if (!ReadWithGdiplus() || width_ != width || height_ != height) return false;
        }
        // GDI+ writes its pixels straight into the memory given.
        Gdiplus::BitmapData target{};
        target.Width = UINT(width_);
        target.Height = UINT(height_);
        target.Stride = stride;
        target.PixelFormat = alpha == Alpha::kStraight ? PixelFormat32bppARGB : PixelFormat32bppPARGB;
        target.Scan0 = pixels;
        Gdiplus::Rect all(0, 0, width_, height_);
        if (gdiplus_->LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                               target.PixelFormat, &target) != Gdiplus::Ok)
            return false;
        gdiplus_->UnlockBits(&target);
        return true;
    }

private:
    bool ReadWithGdiplus() {
        width_ = height_ = 0;
        // From the first byte again: the PNG decoder has read some.
        LARGE_INTEGER start{};
        if (FAILED(stream_->Seek(start, STREAM_SEEK_SET, nullptr))) return false;
        gdiplus_ = std::make_unique<Gdiplus::Bitmap>(stream_, FALSE);
        if (gdiplus_->GetLastStatus() != Gdiplus::Ok || gdiplus_->GetWidth() == 0 || gdiplus_->GetHeight() == 0)
            return false;
        width_ = int(gdiplus_->GetWidth());
        height_ = int(gdiplus_->GetHeight());
        return true;
    }

    IStream* stream_;
    PngFrame png_;
    std::unique_ptr<Gdiplus::Bitmap> gdiplus_;
    int width_ = 0;
    int height_ = 0;
};

// The picture's premultiplied pixels into `target`, a bitmap of its size.
bool WritePremultiplied(StreamPicture& picture, Gdiplus::Bitmap& target) {
    Gdiplus::Rect all(0, 0, picture.Width(), picture.Height());
    if (all.IsEmptyArea() || int(target.GetWidth()) != all.Width || int(target.GetHeight()) != all.Height)
        return false;
    Gdiplus::BitmapData pixels{};
    if (target.LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppPARGB, &pixels) != Gdiplus::Ok)
        return false;
    bool written = picture.CopyPixels(Alpha::kPremultiplied, pixels.Stride, pixels.Scan0);
    target.UnlockBits(&pixels);
    return written;
}

}  // namespace

bool CSkinImage::Load(IStream* stream) {
    StreamPicture picture(stream);
    int width = picture.Width(), height = picture.Height();
    if (width <= 0 || height <= 0) return false;
    void* bits = nullptr;
    UniqueGdiObject dib = MakeDib(width, height, &bits);
    if (!dib || !picture.CopyPixels(Alpha::kStraight, width * 4, bits)) return false;
    bitmap_ = std::move(dib);
    width_ = width;
    height_ = height;
    return true;
}

bool CSkinImage::Load(const std::vector<uint8_t>& bytes) {
    // The common PNG is read here, straight into the bitmap: loading the
    // system's decoder for it would cost the game window's first show
    // several milliseconds.
    UniqueGdiObject dib;
    int width = 0, height = 0;
    const bool read = ReadCommonPng(bytes.data(), bytes.size(), [&](int w, int h) {
        void* bits = nullptr;
        dib = MakeDib(w, h, &bits);
        width = w;
        height = h;
        return static_cast<uint8_t*>(bits);
    });
    if (read) {
        bitmap_ = std::move(dib);
        width_ = width;
        height_ = height;
        return true;
    }
    ComPtr<IStream> stream = StreamOverCopy(bytes);
    return stream && Load(stream.Get());
}

Gdiplus::Bitmap* DecodePremultiplied(const std::vector<uint8_t>& bytes) {
    ComPtr<IStream> stream = StreamOverCopy(bytes);
    if (!stream) return nullptr;
    StreamPicture picture(stream.Get());
    if (picture.Width() <= 0 || picture.Height() <= 0) return nullptr;
    auto premultiplied = std::make_unique<Gdiplus::Bitmap>(picture.Width(), picture.Height(), PixelFormat32bppPARGB);
    if (premultiplied->GetLastStatus() != Gdiplus::Ok || !WritePremultiplied(picture, *premultiplied)) return nullptr;
    return premultiplied.release();
}

bool DecodePremultipliedInto(const std::vector<uint8_t>& bytes, Gdiplus::Bitmap& target) {
    ComPtr<IStream> stream = StreamOverCopy(bytes);
    if (!stream) return false;
    StreamPicture picture(stream.Get());
    return WritePremultiplied(picture, target);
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
