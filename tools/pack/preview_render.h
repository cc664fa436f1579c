#pragma once
// Drawing the previews: the deployment's pictures put where the layout
// says, the way the windows draw them, and outlines where the windows show
// what a preview cannot (pages, texts, buttons that appear later).
#include <string>
#include <vector>

#include "picture.h"
#include "preview_layout.h"

// Outline colours; the README's legend names them.
namespace preview_colour {
inline constexpr Rgba kPageArea{0, 255, 255, 255};     // web area, game page: cyan
inline constexpr Rgba kTitle{255, 255, 0, 255};        // title text, texts the system draws: yellow
inline constexpr Rgba kAccountName{255, 0, 255, 255};  // names the platform gives: magenta
inline constexpr Rgba kLogo{0, 255, 0, 255};           // logo: green
inline constexpr Rgba kLater{255, 128, 0, 255};        // buttons shown later, the check box: orange
inline constexpr Rgba kMissing{255, 0, 0, 255};        // a picture the deployment lacks: red, crossed
}  // namespace preview_colour

// Names the platform gives, drawn where the system draws text (bytes of
// the settings' code page, GBK): "示例账号" and "游戏管理员".
inline constexpr char kSampleAccountName[] = "\xca\xbe\xc0\xfd\xd5\xcb\xba\xc5";
inline constexpr char kSampleGmName[] = "\xd3\xce\xcf\xb7\xb9\xdc\xc0\xed\xd4\xb1";

// How large the mark of a missing picture is where its size is unknown
// (the picture would have given it).
inline constexpr int kMissingMarkSize = 24;

// A one-pixel line just inside the rectangle's edges.
void Outline(Picture& target, LayoutRect r, Rgba colour);

// Marks where a picture is missing: a red outline with its diagonals, so
// that it stands out of any skin. An empty `place` (no size known) is
// marked kMissingMarkSize square from its top-left corner.
void MarkMissing(Picture& target, LayoutRect place);

// The launcher as the player sees it: the background with its alpha; over
// it each button's normal picture, opaque but for black, the control
// dialog's key colour, which lets the background through; the web areas
// outlined (they show the background until their page has loaded).
// `buttonPictures` go with layout.buttons, in order; a null one is marked
// missing at its button's place.
Picture RenderLauncher(const LauncherLayout& layout, const Picture& background,
                       const std::vector<const Picture*>& buttonPictures);

// The game window: black, the frame pieces stretched from the sprite
// sheet, the shown buttons' normal pictures and the logo, all copied opaque
// as the window copies them (alpha is not blended); where the system draws
// text (SystemDrawsText), the buttons' captions, the title in its box and
// a sample account name in its box, as the window draws them; then the
// page and the logo outlined (the title and the account name too, where no
// text is drawn), and the buttons the window shows only later. A piece or
// button whose picture does not lie inside the sheet, and a logo without
// pixels (the deployment lacks it), are marked missing.
Picture RenderGameWindow(const GameWindowLayout& layout, const Picture& sheet, const Picture& logo);

// The GM chat window's own drawing, titled `title` (bytes of the settings'
// code page): its fill, the line along its edges and the title (where the
// system draws lines and text; `systemDrew` says whether it did), the close
// button's picture and its caption. Its page is left as the fill.
struct GmChatDrawing {
    Picture picture;
    bool systemDrew = false;
};
GmChatDrawing DrawGmChat(const GmChatLayout& layout, const Picture& sheet, const std::string& title);

// The GM chat window as it shows with a GM named: its drawing with a
// sample name, the page outlined (and the title's box, where no text is
// drawn); a close button whose picture does not lie inside the sheet is
// marked missing.
Picture RenderGmChat(const GmChatLayout& layout, const Picture& sheet);

// Whether `from` lies whole inside `sheet`.
bool InsideSheet(const Picture& sheet, const LayoutRect& from);
