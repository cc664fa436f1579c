#pragma once
// What the display shows now: the whole screen, read through the screen's
// device context (under Wine, the X display itself, not any window's own
// drawing), as the picture the screen comparison takes.
#include "picture.h"

Picture ScreenPicture();
