#include "game/game_layout.h"

#include <algorithm>

int Clamped(int64_t value) { return int(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// Each edge is clamped by itself, so a rectangle near the limit shrinks instead of inverting: x =
// 2147483640 with width 100 ends at 2147483647, 7 wide.
LayoutRect SizedRect(int64_t x, int64_t y, int64_t width, int64_t height) {
    return {Clamped(x), Clamped(y), Clamped(x + width), Clamped(y + height)};
}

namespace {
LayoutRect Sized(int x, int y, int width, int height) { return SizedRect(x, y, width, height); }
}  // namespace

// ---------------------------------------------------------------------------
// Frame pieces

std::optional<int> PiecePictureNumber(const std::vector<int32_t>& edgeImages, size_t pictureCount, int piece) {
    // Pieces count from 1 and the list from 0, and the list may be shorter than eight: with three
    // entries, piece 4 has no picture.
    if (piece < kTopLeft || piece > kBottomRight || size_t(piece) > edgeImages.size()) return std::nullopt;
    int32_t number = edgeImages[size_t(piece - 1)];
    // Zero has to be refused separately, as it would pass the size comparison. The number returned
    // is still 1-based, so the caller subtracts one before indexing.
    if (number < 1 || size_t(number) > pictureCount) return std::nullopt;
    return number;
}

FramePieces FramePiecesFrom(const std::vector<int32_t>& edgeImages, const std::vector<GamePicItem>& pictures) {
    FramePieces pieces;
    for (int n = kTopLeft; n <= kBottomRight; ++n)
        if (std::optional<int> number = PiecePictureNumber(edgeImages, pictures.size(), n)) {
            pieces.width[size_t(n)] = pictures[size_t(*number - 1)].width;
            pieces.height[size_t(n)] = pictures[size_t(*number - 1)].height;
        }
    return pieces;
}

// ---------------------------------------------------------------------------
// Painting

std::vector<PieceDestination> FrameLayout(const FramePieces& p, int width, int height, bool maximised) {
    if (maximised) return {{kTop, Sized(0, 0, width, p.H(kTop))}};
    const int r = width;
    const int b = height;
    // Corners keep their own size and the edges take what remains: at width 800 with top corners
    // 10 and 20 wide, the top piece starts at 10 and is 770 wide, meeting the right corner at 780.
    // A piece without a picture still gets an entry, with zero thickness.
    return {
        {kTopLeft, Sized(0, 0, p.W(kTopLeft), p.H(kTopLeft))},
        {kTopRight, Sized(r - p.W(kTopRight), 0, p.W(kTopRight), p.H(kTopRight))},
        {kTop, Sized(p.W(kTopLeft), 0, width - p.W(kTopLeft) - p.W(kTopRight), p.H(kTop))},
        {kLeft, Sized(0, p.H(kTopLeft), p.W(kLeft), height - p.H(kTopLeft) - p.H(kBottomLeft))},
        {kRight, Sized(r - p.W(kRight), p.H(kTopRight), p.W(kRight), height - p.H(kTopRight) - p.H(kBottomRight))},
        {kBottomLeft, Sized(0, b - p.H(kBottomLeft), p.W(kBottomLeft), p.H(kBottomLeft))},
        {kBottomRight, Sized(r - p.W(kBottomRight), b - p.H(kBottomRight), p.W(kBottomRight), p.H(kBottomRight))},
        {kBottom, Sized(p.W(kBottomLeft), b - p.H(kBottom), width - p.W(kBottomLeft) - p.W(kBottomRight), p.H(kBottom))},
    };
}

LayoutRect TitleRect(const GlobalSettings& s) { return Sized(s.titlex, s.titley, s.titleWidth, s.titleHeight); }

LayoutRect AccountNameRect(const GlobalSettings& s, int serverListButtonX) {
    return {Clamped(int64_t(serverListButtonX) - 100), s.titley, serverListButtonX,
            Clamped(int64_t(s.titley) + s.titleHeight)};
}

// ---------------------------------------------------------------------------
// Title buttons and page area

LayoutPoint ButtonPositionAtCreation(const GameButtonItem& item, const LayoutRect& workArea) {
    // Other buttons are offset from the right edge: a work area ending at 1920 and x = -40 give
    // 1880.
    int64_t x = item.type == kServerListButtonType ? item.x : int64_t(workArea.right) + item.x;
    return {Clamped(x), Clamped(int64_t(workArea.top) + item.y)};
}

// With a window 800 wide, x = -40 and a right piece of 8, the button lands at 752, or at 760 when
// maximised. The configured y is used unchanged in both states.
LayoutPoint ButtonPosition(const GameButtonItem& item, int windowWidth, bool maximised, const FramePieces& p) {
    int64_t x;
    if (item.type == kServerListButtonType)
        x = maximised ? item.x : int64_t(item.x) + p.W(kLeft);
    else
        x = maximised ? int64_t(windowWidth) + item.x : int64_t(windowWidth) + item.x - p.W(kRight);
    return {Clamped(x), item.y};
}

LayoutRect CheckBoxRectAtCreation(LayoutPoint button, int pictureHeight) {
    return {Clamped(int64_t(button.x) - 20), button.y, Clamped(int64_t(button.x) - 5),
            Clamped(int64_t(button.y) + pictureHeight)};
}

LayoutRect CheckBoxRect(LayoutPoint button) { return SizedRect(int64_t(button.x) - 20, int64_t(button.y) + 3, 14, 14); }

LayoutRect PageRect(int width, int height, bool maximised, const FramePieces& p) {
    if (maximised) return Sized(0, p.H(kTop), width, height - p.H(kTop));
    return Sized(p.W(kLeft), p.H(kTop), width - p.W(kLeft) - p.W(kRight), height - p.H(kTop) - p.H(kBottom));
}

// These are edges, not sizes. They equal what PageRect gives in the normal state for a window of
// the work area's size, since its left piece cancels out of the right edge.
LayoutRect PageRectAtCreation(const LayoutRect& workArea, const FramePieces& p) {
    return {p.W(kLeft), p.H(kTop), workArea.Width() - p.W(kRight), workArea.Height() - p.H(kBottom)};
}

// ---------------------------------------------------------------------------
// States

LayoutPoint MinimumSize(const GlobalSettings& s, const LayoutRect& workArea) {
    return {std::min(s.minGameWidth, workArea.Width()), std::min(s.minGameHeight, workArea.Height())};
}

LayoutRect FirstRestoreRect(const LayoutRect& workArea, int minGameWidth, int minGameHeight) {
    int width = std::min(minGameWidth, workArea.Width());
    int height = std::min(minGameHeight, workArea.Height());
    int64_t x = std::max<int64_t>((int64_t(workArea.Width()) - width) / 2, 0);
    int64_t y = std::max<int64_t>((int64_t(workArea.Height()) - height) / 2, 0);
    return SizedRect(x, y, width, height);
}

LayoutRect ClampToMinimumSize(LayoutRect proposed, int minWidth, int minHeight) {
    if (proposed.Width() < minWidth) proposed.right = Clamped(int64_t(proposed.left) + minWidth);
    if (proposed.Height() < minHeight) proposed.bottom = Clamped(int64_t(proposed.top) + minHeight);
    return proposed;
}

LayoutRect FullScreenRect(const LayoutRect& window, const LayoutRect& client, int screenWidth, int screenHeight) {
    // Client must be in screen coordinates, so that the differences are the border widths. A
    // window from 100 to 900 with its client from 108 to 892 on a 1920 screen gives -8 to 1928,
    // which puts the client at 0 to 1920.
    return {window.left - client.left, window.top - client.top, window.right - client.right + screenWidth,
            window.bottom - client.bottom + screenHeight};
}

// ---------------------------------------------------------------------------
// Mouse

int HitTest(LayoutPoint pt, const LayoutRect& w, const FramePieces& p, bool maximised, bool fullScreen) {
    if (maximised || fullScreen) return kHitClient;
    const int x = pt.x;
    const int y = pt.y;
    // Corners must be tested before the sides, whose tests look at x alone and would claim the
    // corners too.
    if (x <= w.left + p.W(kTopLeft) && y <= w.top + p.H(kTopLeft)) return kHitTopLeft;
    if (x >= w.right - p.W(kTopRight) && y <= w.top + p.H(kTopRight)) return kHitTopRight;
    if (x <= w.left + p.W(kBottomLeft) && y >= w.bottom - p.H(kBottomLeft)) return kHitBottomLeft;
    if (x >= w.right - p.W(kBottomRight) && y >= w.bottom - p.H(kBottomRight)) return kHitBottomRight;
    if (x <= w.left + p.W(kLeft)) return kHitLeft;
    if (x >= w.right - p.W(kRight)) return kHitRight;
    if (y >= w.bottom - p.H(kBottom)) return kHitBottom;
    // Reached only between the sides and above the bottom piece; a point above the window's top
    // falls through to client.
    if (y >= w.top && y <= w.top + p.H(kTop)) return kHitCaption;
    return kHitClient;
}

CursorShape CursorForHitCode(int code) {
    switch (code) {
    case kHitLeft:
    case kHitRight:
        return CursorShape::kSizeWE;
    case kHitTop:
    case kHitBottom:
        return CursorShape::kSizeNS;
    case kHitTopLeft:
    case kHitBottomRight:
        return CursorShape::kSizeNWSE;
    case kHitTopRight:
    case kHitBottomLeft:
        return CursorShape::kSizeNESW;
    default:
        return CursorShape::kArrow;
    }
}

bool IsInsideTitleBand(int screenY, int windowTop, const FramePieces& p) {
    return windowTop < screenY && screenY < windowTop + p.H(kTop);
}

std::optional<LayoutPoint> PagePoint(LayoutPoint screen, LayoutPoint windowTopLeft, const FramePieces& p,
                                     bool maximised, bool fullScreen) {
    LayoutPoint page = screen;
    if (!fullScreen) {
        // The left piece takes no space when maximised, but the title band does in both states.
        // Screen (118, 150) with the window at (100, 100), a left piece of 8 and a band of 30
        // gives (10, 20).
        page.x = screen.x - windowTopLeft.x - (maximised ? 0 : p.W(kLeft));
        page.y = screen.y - windowTopLeft.y - p.H(kTop);
    }
    // Only y decides: a point left of the page is still returned, with a negative x.
    if (page.y < 0) return std::nullopt;
    return page;
}
