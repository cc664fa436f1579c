#pragma once
// Whether archive members decode as the pictures the program asks for.
#include <cstdint>
#include <string>
#include <vector>

struct PictureProbe {
    enum Result { kDecoded, kOtherFormat, kBroken };
    Result result = kBroken;
    int width = 0;
    int height = 0;
    std::string problem;  // why a picture is broken
};

// Decodes a PNG fully; JPEG, GIF and BMP (which the program's decoder also
// reads) are recognised by their signature only.
PictureProbe ProbePicture(const std::vector<uint8_t>& bytes);
