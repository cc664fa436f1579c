#pragma once
// The font of the skinned buttons' captions, chosen in one place: the
// buttons draw with it, and so does every picture of what they show.
#include <windows.h>

// The system's menu font at the size it has at 96 dpi, for drawing on `dc`
// (whose scale it undoes). Null when the system does not tell its fonts.
HFONT CreateCaptionFont(HDC dc);
