#include "skin/skin_button_rules.h"

#include <algorithm>

ButtonKind ButtonKindFromStyle(uint32_t style) {
    uint32_t low = style & 0xFFFF;
    if ((low & 3) == 3) return ButtonKind::kCheckBox;
    if ((low & 9) == 9) return ButtonKind::kRadio;
    return ButtonKind::kPush;
}

int ClampDrawMode(int mode) { return std::clamp(mode, 0, 2); }

int ClampFocusMargin(int margin) { return margin < 0 ? 0 : margin; }

std::string LinkFromSetting(const std::string& text) {
    std::string link = text;
    std::replace(link.begin(), link.end(), ';', '&');
    return link;
}
