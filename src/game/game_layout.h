#pragma once
// Where the game window puts things: the frame pieces, the title buttons
// and the page area in its two own states and in full screen; which
// hit-test code and cursor a point gets; the mouse positions it reports to
// the page. Plain arithmetic over plain rectangles, so that a preview of a
// deployment can place things exactly as the window does.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "config/config_records.h"

struct LayoutPoint {
    int x = 0;
    int y = 0;
    bool operator==(const LayoutPoint& o) const { return x == o.x && y == o.y; }
};

// The title text's box is filled with this colour before the text is drawn.
struct LayoutColour {
    uint8_t r = 0, g = 0, b = 0;
};
inline constexpr LayoutColour kTitleBackground{82, 7, 11};

struct LayoutRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(LayoutPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    bool operator==(const LayoutRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// The settings may hold any 32-bit numbers: sums and differences of them
// are worked out in 64 bits and held to the 32-bit range, so a deployer's
// extreme value puts a thing far off instead of wrapping round to the
// other side.
int Clamped(int64_t value);
// The rectangle of `width` x `height` at (x, y), each edge held so.
LayoutRect SizedRect(int64_t x, int64_t y, int64_t width, int64_t height);

// The eight frame pieces, numbered as the keys edgeImage1 ... edgeImage8.
enum FramePiece {
    kTopLeft = 1,
    kTop = 2,  // also the title band and the height of the draggable caption
    kTopRight = 3,
    kLeft = 4,
    kRight = 5,
    kBottomLeft = 6,
    kBottom = 7,
    kBottomRight = 8,
};

// Widths and heights of the pieces, by piece number.
struct FramePieces {
    std::array<int, 9> width{};
    std::array<int, 9> height{};
    int W(int piece) const { return width[size_t(piece)]; }
    int H(int piece) const { return height[size_t(piece)]; }
};

// The number of the [gamePic%d] section (1-based) that gives piece `piece`
// its picture, when edgeImage n names one; nothing otherwise (the piece is
// then left out).
std::optional<int> PiecePictureNumber(const std::vector<int32_t>& edgeImages, size_t pictureCount, int piece);
// The pieces' sizes from the settings: each piece takes the size of its
// picture; a piece without one is 0 x 0.
FramePieces FramePiecesFrom(const std::vector<int32_t>& edgeImages, const std::vector<GamePicItem>& pictures);

// Title-button types with a meaning of their own to the window.
enum TitleButtonType {
    kLinkButtonType = 1,
    kCloseButtonType = 5,
    kMaximiseButtonType = 6,
    kMinimiseButtonType = 7,
    kHideButtonType = 8,
    kRestoreButtonType = 10,
    kFullScreenButtonType = 11,
    kServiceButtonType = 12,
    kServerListButtonType = 13,
    kGmChatButtonType = 14,
    kRefreshButtonType = 15,
    kClearCacheButtonType = 16,
    kCheckBoxButtonType = 18,
};

// --- Painting ----------------------------------------------------------------

struct PieceDestination {
    int piece;
    LayoutRect rect;
};

// Where each piece is stretched, in drawing order, for a client area of
// width x height: all eight in the normal state, the title band alone when
// maximised. Top and bottom edges fill exactly the span between their corners.
std::vector<PieceDestination> FrameLayout(const FramePieces& pieces, int width, int height, bool maximised);

// The title text's rectangle, and the box the account name is drawn in: 100
// pixels wide, ending at the server-list button's configured x.
LayoutRect TitleRect(const GlobalSettings& settings);
LayoutRect AccountNameRect(const GlobalSettings& settings, int serverListButtonX);

// --- Title buttons and page area --------------------------------------------

// Where set-up creates a button on the work area: a negative x counts from
// its right edge (the server-list button always counts from the left).
LayoutPoint ButtonPositionAtCreation(const GameButtonItem& item, const LayoutRect& workArea);
// Where the button goes in a window of `windowWidth`: from the right edge,
// or from the left for the server-list button, inside the side pieces
// unless maximised.
LayoutPoint ButtonPosition(const GameButtonItem& item, int windowWidth, bool maximised, const FramePieces& pieces);
// The check box beside a type-18 button, when made and at every relayout.
LayoutRect CheckBoxRectAtCreation(LayoutPoint button, int pictureHeight);
LayoutRect CheckBoxRect(LayoutPoint button);

// The browser host inside a window of width x height.
LayoutRect PageRect(int width, int height, bool maximised, const FramePieces& pieces);
// The browser host's rectangle at creation, for a window over the work area.
LayoutRect PageRectAtCreation(const LayoutRect& workArea, const FramePieces& pieces);

// --- States ------------------------------------------------------------------

// The smallest size resizing allows: the configured one, capped by the work area.
LayoutPoint MinimumSize(const GlobalSettings& settings, const LayoutRect& workArea);
// Where the first restore puts the window: the configured minimum size,
// capped by the work area's size, centred by the work area's size (not
// moved by its origin), never at a negative position. Capped, because the
// title buttons count from the window's right edge: a window wider than
// the screen would have them beyond it.
LayoutRect FirstRestoreRect(const LayoutRect& workArea, int minGameWidth, int minGameHeight);
// A proposed sizing rectangle kept at the minimum size: the right and the
// bottom edge give way, whichever edge is dragged.
LayoutRect ClampToMinimumSize(LayoutRect proposed, int minWidth, int minHeight);
// The window rectangle whose client area covers the whole primary screen.
LayoutRect FullScreenRect(const LayoutRect& window, const LayoutRect& clientOnScreen, int screenWidth,
                          int screenHeight);

// --- Mouse -------------------------------------------------------------------

// Hit-test codes, as the system numbers them.
enum HitCode {
    kHitClient = 1,
    kHitCaption = 2,
    kHitLeft = 10,
    kHitRight = 11,
    kHitTop = 12,
    kHitTopLeft = 13,
    kHitTopRight = 14,
    kHitBottom = 15,
    kHitBottomLeft = 16,
    kHitBottomRight = 17,
};

// The code of a screen point over the window. Maximised or in full screen
// the window is all client; otherwise corners, sides, bottom, then the top
// band as caption (there is no top edge to size by).
int HitTest(LayoutPoint point, const LayoutRect& window, const FramePieces& pieces, bool maximised,
            bool fullScreen);

enum class CursorShape { kArrow, kSizeWE, kSizeNS, kSizeNWSE, kSizeNESW };
CursorShape CursorForHitCode(int code);

// A double-click in the maximised window's title band restores it when
// strictly inside the band: T < y < T + H2 (the band's lower edge line is
// page area).
bool IsInsideTitleBand(int screenY, int windowTop, const FramePieces& pieces);

// The page-relative point the page is told about for a right-button event
// at a screen point; nothing when it lies in the title band. In full screen
// the page starts at the screen's corner.
std::optional<LayoutPoint> PagePoint(LayoutPoint screen, LayoutPoint windowTopLeft, const FramePieces& pieces,
                                     bool maximised, bool fullScreen);
