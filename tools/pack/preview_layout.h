#pragma once
// Where the launcher and the game window put what they show, worked out
// with the windows' own layout code (launcher/launcher_rules.h,
// game/game_layout.h) from a deployment's settings and picture sizes. The
// preview draws from it; the checks of where things land read it too.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/client_config.h"
#include "game/game_layout.h"
#include "picture.h"

struct PictureSize {
    int width = 0;
    int height = 0;
};

// --- Launcher ------------------------------------------------------------------

struct LauncherLayout {
    LayoutRect window;  // at (0, 0), the background picture's size
    struct Button {
        int link;  // the [link%d] number; its pictures are "config/<link>_n.png" ...
        LayoutRect rect;
    };
    std::vector<Button> buttons;
    std::vector<LayoutRect> webAreas;
};

// `normalPicture(link)` is the size of the link's normal button picture.
LauncherLayout LayOutLauncher(const std::vector<LinkItem>& links, PictureSize background,
                              const std::function<PictureSize(int link)>& normalPicture);

// --- Game window ---------------------------------------------------------------

// A rectangle of the sprite sheet drawn into a rectangle of the window.
struct SheetBlit {
    LayoutRect source;
    LayoutRect destination;
};

struct GameWindowLayout {
    int width = 0;
    int height = 0;
    bool maximised = false;
    std::vector<SheetBlit> frame;  // stretched, in the window's drawing order
    // How the player first sees a button in this state.
    enum Visibility {
        kShown,
        kLater,       // appears later: the server-list and GM chat buttons
        kOtherState,  // belongs to the other state: maximise or restore
    };
    struct Button {
        size_t record;      // index of its [gamebutton%d] record
        int type;
        SheetBlit picture;  // the normal picture, at its place (same size)
        Visibility visibility;
        bool disabled = false;  // as the refresh button while a new server's page loads
        std::string caption;  // in the settings' code page
        Rgba captionColour;
        LayoutRect captionBox;  // where the button centres its caption
    };
    std::vector<Button> buttons;
    std::optional<LayoutRect> checkBox;  // of the first type-18 button
    LayoutRect page;
    LayoutRect logo;
    LayoutRect title;
    std::string titleText;  // the settings' title, until a page names the server
    Rgba titleColour;
    LayoutRect accountName;
};

// The GM chat window: its size, its page, its close button (the first
// title button's record and picture) and where its title text starts.
struct GmChatLayout {
    int width = 0;
    int height = 0;
    LayoutRect page;
    SheetBlit close;
    std::string closeCaption;
    Rgba closeCaptionColour;
    LayoutRect closeCaptionBox;
    LayoutRect title;  // from its top-left corner, as far as the band reaches
    Rgba titleColour;
};
// Nothing when the settings name no first title button with a picture
// (the window then has no close button).
std::optional<GmChatLayout> LayOutGmChat(const CClientConfig& config);

// The game window of width x height, maximised over a work area of that
// size or in its normal state at that size. `logo` is the logo picture's size.
GameWindowLayout LayOutGameWindow(const CClientConfig& config, PictureSize logo, int width, int height,
                                  bool maximised);
