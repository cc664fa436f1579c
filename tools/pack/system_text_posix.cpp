#include "system_text.h"

bool SystemDrawsText() { return false; }

bool DrawSystemText(Picture&, const LayoutRect&, const std::string&, Rgba, SystemFont, TextPlacement) { return false; }

bool DrawFrameEdgesInto(Picture&, Rgba) { return false; }

bool DrawDisabledCaption(Picture&, const LayoutRect&, const std::string&) { return false; }
