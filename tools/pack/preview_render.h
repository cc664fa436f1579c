#pragma once
// Drawing the previews: the deployment's pictures put where the layout
// says, the way the windows draw them, and outlines where the windows show
// what a preview cannot (pages, texts, buttons that appear later).
#include <vector>

#include "picture.h"
#include "preview_layout.h"

// Outline colours; the README's legend names them.
namespace preview_colour {
inline constexpr Rgba kPageArea{0, 255, 255, 255};     // web area, game page: cyan
inline constexpr Rgba kTitle{255, 255, 0, 255};        // title text: yellow
inline constexpr Rgba kAccountName{255, 0, 255, 255};  // account name: magenta
inline constexpr Rgba kLogo{0, 255, 0, 255};           // logo: green
inline constexpr Rgba kLater{255, 128, 0, 255};        // buttons shown later, the check box: orange
}  // namespace preview_colour

// The launcher as the player sees it: the background with its alpha; over
// it each button's normal picture, opaque but for black, the control
// dialog's key colour, which lets the background through; the web areas
// outlined (they show the background until their page has loaded).
// `buttonPictures` go with layout.buttons, in order.
Picture RenderLauncher(const LauncherLayout& layout, const Picture& background,
                       const std::vector<const Picture*>& buttonPictures);

// The game window: black, the frame pieces stretched from the sprite
// sheet, the shown buttons' normal pictures and the logo, all copied opaque
// as the window copies them (alpha is not blended); where the system draws
// text (SystemDrawsText), the buttons' captions and the title in its box as
// the window draws them; then the page, the logo, the account name (and
// the title, where no text is drawn) outlined, and the buttons the window
// shows only later.
Picture RenderGameWindow(const GameWindowLayout& layout, const Picture& sheet, const Picture& logo);
