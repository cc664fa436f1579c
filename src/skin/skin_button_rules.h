#pragma once
// The decisions of the skinned button that need no window.
#include <cstdint>
#include <string>
#include <vector>

enum class ButtonKind { kPush = 0, kCheckBox = 2, kRadio = 4 };

// From the low 16 bits of the style: only the automatic check box and
// automatic radio button styles count as such.
ButtonKind ButtonKindFromStyle(uint32_t style);

// How a picture fills the button: 0 own size, 1 stretched, 2 tiled.
int ClampDrawMode(int mode);
// One tile of a tiled picture: where it goes in the area and how much of
// the picture it shows (from the picture's top-left corner).
struct Tile {
    int x, y, width, height;
};
// Tiles that fill a width x height area with a tileWidth x tileHeight
// picture from the area's top-left corner, row by row; the last column and
// row are cut to fit. A picture without area gives none (not endless rows
// of empty tiles).
std::vector<Tile> TileArea(int width, int height, int tileWidth, int tileHeight);

// Inset of the focus rectangle; a negative margin is none.
int ClampFocusMargin(int margin);
// How far the caption's box lies inside the button's left and right edges.
int CaptionInset(int focusMargin);

// Links are configured with ";" where the address has "&".
std::string LinkFromSetting(const std::string& text);
