#pragma once
// Placement arithmetic of the layered window pair.
struct ScreenRect {
    int left, top, right, bottom;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const ScreenRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

struct ScreenPoint {
    int x, y;
};

// Top-left corner that centres a window of w x h in the work area
// (divisions truncate toward zero).
ScreenPoint CentreInWorkArea(int w, int h, const ScreenRect& work);

// A window being dragged stays inside the work area: an edge pushed past a
// side of it lies on that side; the size never changes.
ScreenRect KeepInWorkArea(const ScreenRect& proposed, const ScreenRect& work);

// Bytes per row of a 32-bit DIB of the given width.
int DibStride(int width);
