#pragma once
// Where the game's side windows put things, and what they change in the
// game window: the GM chat window's frame, page and close button, the GM
// button's new size when the GM is named, the server list panel's place,
// and the title text after a server switch. Plain arithmetic and text.
#include <cstddef>
#include <optional>
#include <string>

#include "config/config_records.h"
#include "game/game_layout.h"

// The GM chat window: a page area with a frame around it and a band for
// the title and the close button above it.
constexpr int kGmChatPageWidth = 434;
constexpr int kGmChatPageHeight = 383;
constexpr int kGmChatBorder = 4;
constexpr int kGmChatTitleBand = 26;
// Its fill, and the colour of the 4-pixel line along its edges.
inline constexpr LayoutColour kGmChatBackground{82, 7, 11};
inline constexpr LayoutColour kGmChatFrame{139, 111, 47};

// The window's size: (page width + border) x (page height + border + band).
LayoutPoint GmChatWindowSize();
// The window centred in the work area (its right and bottom edges halved,
// as the window has always been placed).
LayoutRect GmChatWindowRect(const LayoutRect& workArea);
// The chat page's area in the window's client coordinates.
LayoutRect GmChatPageRect();
// The close button, made from the first title button's record `item` and
// its picture: its x counts from the page's right edge.
LayoutRect GmChatCloseButtonRect(const GameButtonItem& item, const GamePicItem& picture);

// The GM button named with a text of `characters` UTF-16 units in a font
// whose widest character is `maxCharWidth`: the new width, and x moved so
// the right edge stays where it was.
struct NamedButton {
    int x = 0;
    int width = 0;
};
NamedButton NamedGmButton(const GameButtonItem& item, int maxCharWidth, int characters);

// The server list panel's fill, the colour of the line along its edges and
// of its switch button's caption, and the [gamePic%d] index (from 0) of
// that button's pictures.
inline constexpr LayoutColour kServerListBackground{0, 0, 0};
inline constexpr LayoutColour kServerListFrame{42, 37, 33};
inline constexpr LayoutColour kServerListActionText{255, 225, 170};
constexpr size_t kServerListSwitchPicture = 17;

// The server list panel's top-left corner in the game window's client
// area: under the server-list button (its place when it was made), its
// right edge 21 pixels right of the button's left edge.
LayoutPoint ServerListPanelPosition(LayoutPoint buttonAtCreation, int panelClientWidth);

// The configured title with the server's name after its last hyphen,
// followed by "--": "A-B" becomes "A-N--B". Nothing when the title has no
// hyphen (the title then stands alone).
std::optional<std::string> TitleAfterServerSwitch(const std::string& configuredTitle, const std::string& serverName);
