#pragma once
// The portable layout's plain rectangles and the system's.
#include <windows.h>

#include "game/game_layout.h"
#include "platform/handles.h"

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

// The side windows' frame: a 4-pixel line along each edge of the client
// rectangle `client`, in `colour`.
inline void DrawFrameEdges(HDC dc, const RECT& client, COLORREF colour) {
    UniqueGdiObject pen(CreatePen(PS_SOLID, 4, colour));
    SelectedObject selectedPen(dc, pen.Get());
    const POINT edges[4][2] = {{{0, 0}, {client.right, 0}},
                               {{client.right, 0}, {client.right, client.bottom}},
                               {{0, 0}, {0, client.bottom}},
                               {{0, client.bottom}, {client.right, client.bottom}}};
    for (const auto& edge : edges) {
        MoveToEx(dc, edge[0].x, edge[0].y, nullptr);
        LineTo(dc, edge[1].x, edge[1].y);
    }
}
