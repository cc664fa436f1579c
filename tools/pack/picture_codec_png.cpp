/*
 * Turns archive members into RGBA pictures, and pictures into PNG bytes. DecodeMember picks the
 * decoder by the leading bytes, not by the member's name: JPEG, GIF and BMP go to stb_image, with
 * gdk-pixbuf as a second try for a BMP, and the rest must carry the PNG signature to reach libpng.
 * Bad data is reported in the result's problem text, whereas a failed encoding throws.
 */
#include "picture_codec.h"

#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <png.h>
#include <stb_image.h>

#include "config/client_config.h"

namespace {
// The size test comes first, so memcmp never reads past a short or empty member.
bool StartsWith(const std::vector<uint8_t>& bytes, const char* signature, size_t length) {
    return bytes.size() >= length && std::memcmp(bytes.data(), signature, length) == 0;
}

// Frees libpng's state however decoding or encoding ends.
struct PngImage : png_image {
    // libpng checks the version before it reads or writes, and the zeroed rest means there is
    // nothing to free if no read was begun.
    PngImage() : png_image{} { version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(this); }
};

// libpng's texts in words a deployer can act on; its own text after them.
std::string PngProblem(const std::string& libpng) {
    if (libpng.find("beyond end") != std::string::npos || libpng.find("Read Error") != std::string::npos)
        return "cut short: the file ends inside its picture data (libpng: " + libpng + ")";
    if (libpng.find("CRC") != std::string::npos)
        return "damaged: a checksum of its data does not match (libpng: " + libpng + ")";
    return "damaged (libpng: " + libpng + ")";
}

const char* OtherFormat(const std::vector<uint8_t>& bytes) {
    if (StartsWith(bytes, "\xFF\xD8\xFF", 3)) return "JPEG";
    if (StartsWith(bytes, "GIF8", 4)) return "GIF";
    if (StartsWith(bytes, "BM", 2)) return "BMP";
    return nullptr;
}

// A BMP with run-length-encoded rows, which the program's GDI+ shows and
// stb_image does not read, through gdk-pixbuf's BMP loader.
std::optional<Picture> DecodeEncodedBmp(const std::vector<uint8_t>& bytes) {
    auto unref = [](GdkPixbufLoader* loader) { g_object_unref(loader); };
    std::unique_ptr<GdkPixbufLoader, decltype(unref)> loader(gdk_pixbuf_loader_new_with_type("bmp", nullptr), unref);
    if (!loader) return std::nullopt;
    GError* error = nullptr;
    bool read = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), &error);
    // GLib wants a null error on entry, so the write's error is cleared before the close may set
    // its own.
    if (error) g_clear_error(&error);
    bool closed = gdk_pixbuf_loader_close(loader.get(), &error);  // always, so the loader ends cleanly
    if (error) g_clear_error(&error);
    GdkPixbuf* pixbuf = read && closed ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;  // the loader's
    if (!pixbuf || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8) return std::nullopt;
    const int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    const guchar* rows = gdk_pixbuf_read_pixels(pixbuf);
    Picture picture(gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf));
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            // Rows may be padded, so the stride steps between them: at width 3 with 3 channels and
            // a stride of 12, pixel (1, 2) starts at 2 * 12 + 1 * 3 = 27, not at 2 * 9 + 3 = 21.
            const guchar* p = rows + size_t(y) * size_t(stride) + size_t(x) * size_t(channels);
            picture.At(x, y) = {p[0], p[1], p[2], alpha ? p[3] : uint8_t(255)};
        }
    return picture;
}

// JPEG, GIF (its first frame, as the program shows) and BMP.
DecodedPicture DecodeOther(const std::vector<uint8_t>& bytes, const char* format) {
    DecodedPicture decoded;
    int width = 0, height = 0, channels = 0;
    // stb_image takes the length as an int; a longer file skips the call and is handled as a
    // failed decode.
    stbi_uc* pixels = bytes.size() > size_t(INT32_MAX)
                          ? nullptr
                          : stbi_load_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels, 4);
    if (!pixels && std::strcmp(format, "BMP") == 0)
        if (std::optional<Picture> picture = DecodeEncodedBmp(bytes)) {
            decoded.result = DecodedPicture::kDecoded;
            decoded.picture = std::move(*picture);
            return decoded;
        }
    // A BMP that both loaders refused ends here too, and the reason given is then stb_image's, not
    // gdk-pixbuf's.
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        decoded.problem = std::string("a ") + format + " picture that is cut short or damaged (" +
                          (reason ? reason : "unreadable") + ")";
        return decoded;
    }
    Picture picture(width, height);
    // The copy relies on Rgba being four bytes in the order red, green, blue, alpha, which is what
    // the 4 channels asked of stb_image give.
    std::memcpy(picture.pixels.data(), pixels, picture.pixels.size() * sizeof(Rgba));
    stbi_image_free(pixels);
    decoded.result = DecodedPicture::kDecoded;
    decoded.picture = std::move(picture);
    return decoded;
}
}  // namespace

DecodedPicture DecodeMember(CClientConfig& config, const char* name) {
    DecodedPicture decoded;
    // A missing member becomes empty bytes, matches no signature and is reported as not a picture.
    std::vector<uint8_t> bytes = config.ReadMember(name).value_or(std::vector<uint8_t>{});
    if (const char* format = OtherFormat(bytes)) return DecodeOther(bytes, format);
    if (!StartsWith(bytes, "\x89PNG\r\n\x1A\n", 8)) {
        decoded.problem = "not a picture the program reads (PNG, JPEG, GIF or BMP)";
        return decoded;
    }
    PngImage image;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        decoded.problem = PngProblem(image.message);
        return decoded;
    }
    // Set after the begin call, which fills in the file's own format; the finish call converts to
    // the one found here.
    image.format = PNG_FORMAT_RGBA;
    Picture picture(int(image.width), int(image.height));
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
        decoded.problem = PngProblem(image.message);
        return decoded;
    }
    decoded.result = DecodedPicture::kDecoded;
    decoded.picture = std::move(picture);
    return decoded;
}

std::vector<uint8_t> EncodePng(const Picture& picture) {
    PngImage image;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // This libpng macro passes a null buffer to only measure the PNG, and takes the addresses of
    // image and size itself, hence no & here.
    if (!png_image_write_get_memory_size(image, size, 0, picture.pixels.data(), 0, nullptr))
        throw std::runtime_error(std::string("cannot encode a PNG: ") + image.message);
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.pixels.data(), 0, nullptr))
        throw std::runtime_error(std::string("cannot encode a PNG: ") + image.message);
    bytes.resize(size);
    return bytes;
}

PictureCodecSession::PictureCodecSession() = default;
PictureCodecSession::~PictureCodecSession() = default;
