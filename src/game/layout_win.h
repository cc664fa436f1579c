#pragma once
// The portable layout's plain rectangles and the system's.
#include <windows.h>

#include "game/game_layout.h"

inline RECT ToRect(const LayoutRect& r) { return {r.left, r.top, r.right, r.bottom}; }
inline LayoutRect FromRect(const RECT& r) { return {int(r.left), int(r.top), int(r.right), int(r.bottom)}; }
inline LayoutPoint FromPoint(POINT p) { return {int(p.x), int(p.y)}; }

// The work area of the primary monitor as it is now.
inline LayoutRect WorkArea() {
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return FromRect(area);
}

// The screen point of a mouse message (its client point made absolute).
inline POINT ScreenPointOf(const MSG& message) {
    POINT point{short(LOWORD(message.lParam)), short(HIWORD(message.lParam))};
    ClientToScreen(message.hwnd, &point);
    return point;
}
