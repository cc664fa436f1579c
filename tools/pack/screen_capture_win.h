#pragma once
// What the display shows now, read through the screen's device context
// (under Wine, the X display itself, not any window's own drawing), as the
// picture the screen comparison takes.
#include "picture.h"

// The whole screen.
Picture ScreenPicture();

// The rectangle of the screen at (left, top), `width` by `height` pixels.
Picture ScreenPicture(int left, int top, int width, int height);
