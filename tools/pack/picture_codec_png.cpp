/*
 * Decodes and encodes with libpng's simplified interface, in the same RGBA layout as Picture, so
 * no pixel has to be rearranged. Both directions go through PngImage, which prepares libpng's
 * state and frees it on each way out. DecodeMember reports trouble in its result, while EncodePng
 * throws.
 */
#include "picture_codec.h"

#include <cstring>
#include <stdexcept>

#include <png.h>

#include "config/client_config.h"

namespace {
bool StartsWith(const std::vector<uint8_t>& bytes, const char* signature, size_t length) {
    return bytes.size() >= length && std::memcmp(bytes.data(), signature, length) == 0;
}

// Frees libpng's state however decoding or encoding ends.
struct PngImage : png_image {
    // libpng requires the structure zeroed and its version set before the first call.
    PngImage() : png_image{} { version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(this); }
};
}  // namespace

DecodedPicture DecodeMember(CClientConfig& config, const char* name) {
    DecodedPicture decoded;
    // An absent member becomes empty bytes, which libpng refuses, so it is reported as broken.
    std::vector<uint8_t> bytes = config.ReadMember(name).value_or(std::vector<uint8_t>{});
    // These are sorted out before libpng sees them: it would refuse them, and the deployer would
    // get an error instead of a warning.
    if (StartsWith(bytes, "\xFF\xD8\xFF", 3) || StartsWith(bytes, "GIF8", 4) || StartsWith(bytes, "BM", 2)) {
        decoded.result = DecodedPicture::kNotChecked;
        decoded.problem = "not a PNG; the program reads it, this build of pack only recognises it";
        return decoded;
    }
    PngImage image;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        decoded.problem = image.message;
        return decoded;
    }
    // Set between the two read calls: the first has filled in the size, the second converts
    // whatever the file holds, palette or grey included, to this format.
    image.format = PNG_FORMAT_RGBA;
    Picture picture(int(image.width), int(image.height));
    // Row stride 0 means rows packed without gaps, top row first, just as Picture stores them.
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
        decoded.problem = image.message;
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
    // This pass only works out the size, so that the buffer can be allocated before the real
    // write.
    if (!png_image_write_get_memory_size(image, size, 0, picture.pixels.data(), 0, nullptr))
        throw std::runtime_error(std::string("cannot encode a PNG: ") + image.message);
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.pixels.data(), 0, nullptr))
        throw std::runtime_error(std::string("cannot encode a PNG: ") + image.message);
    // The write has set size to the bytes it really used.
    bytes.resize(size);
    return bytes;
}

// libpng keeps no state for the whole process, so there is nothing to start or end.
PictureCodecSession::PictureCodecSession() = default;
PictureCodecSession::~PictureCodecSession() = default;
