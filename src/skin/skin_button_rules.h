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

// The caption font's height (a LOGFONT height, negative for the character
// height) from the menu font's, which the system gives for a display of
// `dpi` dots per inch: its height at 96 dpi. The buttons' pictures are drawn
// at their own pixel size whatever the scale (the deployer drew them for a
// caption of the 96-dpi font), so the caption keeps its pixel size too and
// fits where it fitted on the deployer's screen. An unknown dpi (0 or less)
// leaves the height as it is.
int CaptionFontHeight(int menuFontHeight, int dpi);

// Links are configured with ";" where the address has "&".
std::string LinkFromSetting(const std::string& text);
