#pragma once
// Texts drawn into a preview the way the windows draw theirs: with the
// system's text drawing and the windows' fonts. Only Windows has them; the
// native pack outlines the texts' boxes instead.
#include <string>

#include "game/game_layout.h"
#include "picture.h"

enum class SystemFont {
    kMenu,     // the skinned buttons' captions: their own caption font
    kBoldGui,  // the game window's title and account name: the GUI font, bold
};

// Where a text lies in its box, as the windows place theirs: captions
// centred on one line, the title at the left, the account name at the right
// (both centred vertically).
enum class TextPlacement { kCentred, kLeft, kRight };

// Whether DrawSystemText draws here.
bool SystemDrawsText();

// Draws `text` (bytes of the system's ANSI code page, as the settings hold
// them) into `box` of `picture` in `colour`, placed as `placement` says.
// Returns false where the system has no text drawing.
bool DrawSystemText(Picture& picture, const LayoutRect& box, const std::string& text, Rgba colour, SystemFont font,
                    TextPlacement placement);

// The 4-pixel line the side windows draw along their client area's edges,
// drawn by the windows' own code. Returns false where it cannot be drawn.
bool DrawFrameEdgesInto(Picture& picture, Rgba colour);

// A disabled button's caption as the skinned button draws it: in the
// system's highlight colour, and over it in its grey text colour one pixel
// up and to the left.
bool DrawDisabledCaption(Picture& picture, const LayoutRect& box, const std::string& text);
