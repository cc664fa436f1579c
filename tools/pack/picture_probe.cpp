/*
 * Tells whether bytes hold a picture and, for a PNG, how large it is, without handing out the
 * pixels. Other known formats are recognised by their first bytes and get no size.
 */
#include "picture_probe.h"

#include <cstring>

#include <png.h>

namespace {
bool StartsWith(const std::vector<uint8_t>& bytes, const char* signature, size_t length) {
    return bytes.size() >= length && std::memcmp(bytes.data(), signature, length) == 0;
}
}  // namespace

PictureProbe ProbePicture(const std::vector<uint8_t>& bytes) {
    PictureProbe probe;
    if (StartsWith(bytes, "\xFF\xD8\xFF", 3) || StartsWith(bytes, "GIF8", 4) || StartsWith(bytes, "BM", 2)) {
        probe.result = PictureProbe::kOtherFormat;
        return probe;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        probe.problem = image.message;
        return probe;
    }
    image.format = PNG_FORMAT_RGBA;
    // The size follows from the format, which must be set first: four bytes a pixel here, so 10 by
    // 5 takes 200.
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // Decoded in full although the pixels are dropped, because damage behind the header shows only
    // here.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        probe.problem = image.message;
        return probe;
    }
    probe.result = PictureProbe::kDecoded;
    probe.width = int(image.width);
    probe.height = int(image.height);
    return probe;
}
