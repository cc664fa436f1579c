#pragma once
// The game window's server list panel for the screen comparison: where it
// lies and what of it the preview knows. Its controls are laid out by the
// system from the program's dialog template, so only a program that holds
// that template (the road, the Windows tests) can lay it out; the texts and
// the list the system draws are not compared.
#include <optional>
#include <string>
#include <vector>

#include "config/client_config.h"
#include "picture.h"
#include "preview_layout.h"

struct ServerListPanelLayout {
    LayoutRect panel;         // in the game window's client area
    SheetBlit switchButton;   // its normal picture, stretched, in the panel
    std::string switchCaption;
    LayoutRect switchCaptionBox;
    std::vector<LayoutRect> notCompared;  // the labels, the server's name, the list, the log-out link
};

// Nothing when the template is not in this program, the settings have no
// server-list button or no switch button picture.
std::optional<ServerListPanelLayout> LayOutServerListPanel(const CClientConfig& config, const LayoutRect& workArea);

// What lies where the system draws the panel's texts, its list and its
// link: nothing to compare (transparent pixels) in a screen expectation,
// their boxes outlined in a preview (which also marks a switch picture
// that does not lie inside the sheet).
enum class PanelSystemParts { kNotCompared, kOutlined };

// The maximised game window (its expectation or its preview) with the panel open over it.
void AddServerListPanel(Picture& gameWindow, const ServerListPanelLayout& layout, const Picture& sheet,
                        PanelSystemParts systemParts = PanelSystemParts::kNotCompared);
