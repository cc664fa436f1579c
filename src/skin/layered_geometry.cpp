/*
 * Computes window positions within a work area and bitmap row sizes, by integer arithmetic alone.
 */
#include "skin/layered_geometry.h"

ScreenPoint CentreInWorkArea(int w, int h, const ScreenRect& work) {
    return {(work.Width() - w) / 2 + work.left, (work.Height() - h) / 2 + work.top};
}

namespace {
// One axis of the clamp: the low edge wins over the high one.
void KeepSpan(int& low, int& high, int workLow, int workHigh) {
    int length = high - low;
    // Tested first so that an oversized window keeps its low edge in view: -10 to 150 in an area
    // of 0 to 100 becomes 0 to 160.
    if (low <= workLow) {
        low = workLow;
        high = low + length;
    } else if (high >= workHigh) {
        high = workHigh;
        low = high - length;
    }
}
}  // namespace

ScreenRect KeepInWorkArea(const ScreenRect& proposed, const ScreenRect& work) {
    ScreenRect r = proposed;
    KeepSpan(r.left, r.right, work.left, work.right);
    KeepSpan(r.top, r.bottom, work.top, work.bottom);
    return r;
}

int DibStride(int width) { return ((width * 32 + 31) & ~31) / 8; }
