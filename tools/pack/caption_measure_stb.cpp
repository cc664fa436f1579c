#include "caption_measure.h"

#include <stb_truetype.h>

#include <cmath>
#include <vector>

#include "file_io.h"
#include "text_codec.h"

namespace {

// Where the program runs here (Wine in a Chinese locale), the menu font
// is "MS Shell Dlg" with a height of -12 at 96 dpi, which resolves to WenQuanYi
// Micro Hei (the first face of this collection): a character height, the
// em, of 12 pixels. The system adds up each character's advance rounded
// to whole pixels, and so does the estimate.
constexpr char kCaptionFontFile[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr float kCaptionEmPixels = 12;

}  // namespace

struct CaptionMeasure::Font {
    std::vector<uint8_t> file;
    stbtt_fontinfo info{};
    float scale = 0;
};

CaptionMeasure::CaptionMeasure() {
    auto font = std::make_unique<Font>();
    try {
        font->file = ReadWholeFile(kCaptionFontFile);
    } catch (const std::exception&) {
        unavailable_ = std::string(kCaptionFontFile) + " (fonts-wqy-microhei) is not installed";
        return;
    }
    const int offset = stbtt_GetFontOffsetForIndex(font->file.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&font->info, font->file.data(), offset)) {
        unavailable_ = std::string(kCaptionFontFile) + " cannot be read as a font";
        return;
    }
    font->scale = stbtt_ScaleForMappingEmToPixels(&font->info, kCaptionEmPixels);
    font_ = std::move(font);
}

CaptionMeasure::~CaptionMeasure() = default;

std::optional<int> CaptionMeasure::Width(const std::string& caption) const {
    if (!font_) return std::nullopt;
    std::optional<std::u16string> text = DecodeText(caption, TextEncoding::kGbk);
    if (!text) return std::nullopt;
    int width = 0;
    for (size_t i = 0; i < text->size(); ++i) {
        char32_t c = (*text)[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text->size())
            c = 0x10000 + ((c - 0xD800) << 10) + ((*text)[++i] - 0xDC00);
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&font_->info, int(c), &advance, &bearing);
        width += int(std::lround(advance * font_->scale));
    }
    return width;
}
