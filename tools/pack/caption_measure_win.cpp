#include "caption_measure.h"

#include <windows.h>

#include "platform/handles.h"
#include "skin/caption_font_win.h"

// The buttons' own caption font on a memory DC of the screen's scale, as
// the buttons draw with it.
struct CaptionMeasure::Font {
    UniqueMemoryDc dc{CreateCompatibleDC(nullptr)};
    UniqueGdiObject font;
};

CaptionMeasure::CaptionMeasure() : font_(std::make_unique<Font>()) {
    font_->font = UniqueGdiObject(CreateCaptionFont(font_->dc.Get()));
    if (!font_->font) unavailable_ = "the system does not tell its menu font";
}

CaptionMeasure::~CaptionMeasure() = default;

std::optional<int> CaptionMeasure::Width(const std::string& caption) const {
    if (!font_->font) return std::nullopt;
    SelectedObject selected(font_->dc.Get(), font_->font.Get());
    SIZE size{};
    if (!GetTextExtentPoint32A(font_->dc.Get(), caption.c_str(), int(caption.size()), &size)) return std::nullopt;
    return int(size.cx);
}
