#pragma once
// Pictures in and out of pack. Archive members are decoded with the
// decoder the program itself uses on the system pack runs on: on Windows
// GDI+, through the program's own picture loading; natively libpng for PNG
// and stb_image for the program's other formats, JPEG, GIF and BMP, so both
// builds check sizes and pieces alike. Previews are written as PNG.
#include <cstdint>
#include <string>
#include <vector>

#include "picture.h"

class CClientConfig;

struct DecodedPicture {
    enum Result { kDecoded, kBroken };
    Result result = kBroken;
    Picture picture;      // kDecoded
    std::string problem;  // kBroken: why
};

// Decodes the archive member `name`, which must be present.
DecodedPicture DecodeMember(CClientConfig& config, const char* name);

// The picture as PNG bytes, alpha kept. Throws std::runtime_error.
std::vector<uint8_t> EncodePng(const Picture& picture);

// What the codec needs for the life of the program (GDI+ on Windows).
class PictureCodecSession {
public:
    PictureCodecSession();
    ~PictureCodecSession();
    PictureCodecSession(const PictureCodecSession&) = delete;
    PictureCodecSession& operator=(const PictureCodecSession&) = delete;

private:
    uintptr_t token_ = 0;
};
