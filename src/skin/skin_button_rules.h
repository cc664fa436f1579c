#pragma once
// The decisions of the skinned button that need no window.
#include <cstdint>
#include <string>

enum class ButtonKind { kPush = 0, kCheckBox = 2, kRadio = 4 };

// From the low 16 bits of the style: only the automatic check box and
// automatic radio button styles count as such.
ButtonKind ButtonKindFromStyle(uint32_t style);

// How a picture fills the button: 0 own size, 1 stretched, 2 tiled.
int ClampDrawMode(int mode);
// Inset of the focus rectangle; a negative margin is none.
int ClampFocusMargin(int margin);

// Links are configured with ";" where the address has "&".
std::string LinkFromSetting(const std::string& text);
