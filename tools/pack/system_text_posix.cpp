#include "system_text.h"

bool SystemDrawsText() { return false; }

bool DrawSystemText(Picture&, const LayoutRect&, const std::string&, Rgba, SystemFont, bool) { return false; }
