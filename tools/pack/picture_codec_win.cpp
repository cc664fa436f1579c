/*
 * Decodes through the program's CSkinImage and encodes through GDI+, swapping between Picture's
 * red-first pixels and the blue-first ones used on the Windows side. A PictureCodecSession has to
 * be alive around both, since it starts COM and GDI+. DecodeMember ends here as decoded or broken,
 * never as not checked; EncodePng throws when any step fails.
 */
#include "picture_codec.h"

#include <windows.h>
#include <gdiplus.h>

#include <stdexcept>

#include "config/client_config.h"
#include "config/skin_image_win.h"
#include "platform/com_ptr.h"

namespace {

// The pixels of a decoded picture: a top-down 32-bit DIB section, blue,
// green, red and straight alpha per pixel (255 in a picture without alpha).
Picture PixelsOf(const CSkinImage& image) {
    DIBSECTION section{};
    // GetObjectW fills the whole structure only for a DIB section. Anything else gives an empty
    // picture, which DecodeMember reports as unreadable pixels.
    if (GetObjectW(image.Get(), sizeof section, &section) != sizeof section || !section.dsBm.bmBits) return {};
    Picture picture(image.Width(), image.Height());
    const auto* source = static_cast<const uint8_t*>(section.dsBm.bmBits);
    // At four bytes a pixel the rows have no padding, so the bitmap can be walked as one run.
    // Bytes 10, 20, 30, 255 become red 30, green 20, blue 10, alpha 255.
    for (size_t i = 0; i < picture.pixels.size(); ++i, source += 4)
        picture.pixels[i] = {source[2], source[1], source[0], source[3]};
    return picture;
}

CLSID PngEncoder() {
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    // The size is in bytes and exceeds count structures, because the strings they point to lie in
    // the same buffer. It must therefore live until the MIME types are compared.
    std::vector<uint8_t> buffer(size);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (size == 0 || Gdiplus::GetImageEncoders(count, size, encoders) != Gdiplus::Ok)
        throw std::runtime_error("GDI+ has no picture encoders");
    for (UINT i = 0; i < count; ++i)
        if (std::wstring(encoders[i].MimeType) == L"image/png") return encoders[i].Clsid;
    throw std::runtime_error("GDI+ has no PNG encoder");
}

}  // namespace

DecodedPicture DecodeMember(CClientConfig& config, const char* name) {
    DecodedPicture decoded;
    CSkinImage image;
    if (!config.LoadSkinImage(name, image)) {
        decoded.problem = "no decoder of the program reads it";
        return decoded;
    }
    decoded.picture = PixelsOf(image);
    // The default result is kBroken, so the early returns only have to fill in the problem.
    if (decoded.picture.pixels.empty()) {
        decoded.problem = "its pixels cannot be read";
        return decoded;
    }
    decoded.result = DecodedPicture::kDecoded;
    return decoded;
}

std::vector<uint8_t> EncodePng(const Picture& picture) {
    // GDI+'s 32bppARGB is straight alpha, stored blue, green, red, alpha.
    std::vector<uint8_t> bgra(picture.pixels.size() * 4);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        const Rgba& p = picture.pixels[i];
        bgra[4 * i] = p.b;
        bgra[4 * i + 1] = p.g;
        bgra[4 * i + 2] = p.r;
        bgra[4 * i + 3] = p.a;
    }
    // The bitmap uses bgra in place without copying it, so the buffer must outlive the bitmap. The
    // positive stride means top row first.
    Gdiplus::Bitmap bitmap(picture.width, picture.height, picture.width * 4, PixelFormat32bppARGB, bgra.data());
    ComPtr<IStream> stream;
    // TRUE lets the stream free its memory when the last reference to it goes.
    if (bitmap.GetLastStatus() != Gdiplus::Ok || FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.Put())))
        throw std::runtime_error("cannot encode a PNG");
    CLSID png = PngEncoder();
    if (bitmap.Save(stream.Get(), &png, nullptr) != Gdiplus::Ok) throw std::runtime_error("cannot encode a PNG");

    STATSTG stat{};
    LARGE_INTEGER start{};
    // Saving leaves the position behind the written data, so the stream is wound back before
    // reading. STATFLAG_NONAME spares a name string that would have to be freed.
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)) || FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr)))
        throw std::runtime_error("cannot encode a PNG");
    std::vector<uint8_t> bytes(size_t(stat.cbSize.QuadPart));
    ULONG read = 0;
    // A short read counts as a failure too, otherwise the PNG would end in zero bytes.
    if (FAILED(stream->Read(bytes.data(), ULONG(bytes.size()), &read)) || read != bytes.size())
        throw std::runtime_error("cannot encode a PNG");
    return bytes;
}

PictureCodecSession::PictureCodecSession() {
    // GDI+ reaches the system's codecs through COM.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) {
        // The destructor does not run for an object whose constructor throws, so COM is released
        // here.
        CoUninitialize();
        throw std::runtime_error("GDI+ cannot start");
    }
    token_ = uintptr_t(token);
}

PictureCodecSession::~PictureCodecSession() {
    // Shut down in the reverse order of the start, as GDI+ still needs COM until it has ended.
    Gdiplus::GdiplusShutdown(ULONG_PTR(token_));
    CoUninitialize();
}
