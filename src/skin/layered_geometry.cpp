#include "skin/layered_geometry.h"

ScreenPoint CentreInWorkArea(int w, int h, const ScreenRect& work) {
    return {(work.Width() - w) / 2 + work.left, (work.Height() - h) / 2 + work.top};
}

ScreenRect KeepInWorkArea(const ScreenRect& proposed, const ScreenRect& work) {
    ScreenRect r = proposed;
    int width = proposed.Width(), height = proposed.Height();
    if (r.left <= work.left) {
        r.left = work.left;
        r.right = r.left + width;
    } else if (r.right >= work.right) {
        r.right = work.right;
        r.left = r.right - width;
    }
    if (r.top <= work.top) {
        r.top = work.top;
        r.bottom = r.top + height;
    } else if (r.bottom >= work.bottom) {
        r.bottom = work.bottom;
        r.top = r.bottom - height;
    }
    return r;
}

int DibStride(int width) { return ((width * 32 + 31) & ~31) / 8; }
