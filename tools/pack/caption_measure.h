#pragma once
// How wide a skinned button's caption is drawn: the buttons draw it in
// their caption font (the system's menu font at its 96-dpi height, at any
// display scale), so the width in pixels is the same at 96 and 120 dpi.
// pack.exe measures with that very font on its system; the native pack
// estimates it from the font the menu font resolves to on the system the
// program is tested on here (see the README).
#include <memory>
#include <optional>
#include <string>

class CaptionMeasure {
public:
    CaptionMeasure();
    ~CaptionMeasure();
    CaptionMeasure(const CaptionMeasure&) = delete;
    CaptionMeasure& operator=(const CaptionMeasure&) = delete;

    // Why captions cannot be measured here (the font is missing); empty when they can.
    const std::string& Unavailable() const { return unavailable_; }
    // The width of `caption` (bytes of the settings' code page, GBK) on one
    // line, in pixels; nothing when it cannot be measured.
    std::optional<int> Width(const std::string& caption) const;

private:
    struct Font;
    std::unique_ptr<Font> font_;
    std::string unavailable_;
};
