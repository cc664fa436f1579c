/*
 * Computes positions and sizes for the GM chat window, its button and the server list panel, and
 * the title shown after a server switch. These are pure calculations on their arguments and layout
 * constants; callers apply the results.
 */
#include "game/side_window_rules.h"

LayoutPoint GmChatWindowSize() {
    return {kGmChatPageWidth + kGmChatBorder, kGmChatPageHeight + kGmChatBorder + kGmChatTitleBand};
}

LayoutRect GmChatWindowRect(const LayoutRect& workArea) {
    LayoutPoint size = GmChatWindowSize();
    int x = (workArea.right - size.x) / 2;
    int y = (workArea.bottom - size.y) / 2;
    return {x, y, x + size.x, y + size.y};
}

LayoutRect GmChatPageRect() {
    return {kGmChatBorder / 2, kGmChatBorder / 2 + kGmChatTitleBand, kGmChatPageWidth + 2, kGmChatPageHeight + 28};
}

LayoutRect GmChatCloseButtonRect(const GameButtonItem& item, const GamePicItem& picture) {
    int left = Clamped(int64_t(kGmChatPageWidth) + item.x - kGmChatBorder / 2);
    int top = Clamped(int64_t(kGmChatBorder / 2) + item.y);
    return SizedRect(left, top, picture.width, picture.height);
}

// Widening moves the left edge and keeps the right one: x 100, width 60 and 8 characters of 12
// give x 64, width 96, both ending at 160.
NamedButton NamedGmButton(const GameButtonItem& item, int maxCharWidth, int characters) {
    int64_t width = int64_t(maxCharWidth) * characters;
    return {Clamped(item.x - (width - item.width)), Clamped(width)};
}

LayoutPoint ServerListPanelPosition(LayoutPoint buttonAtCreation, int panelClientWidth) {
    return {Clamped(int64_t(buttonAtCreation.x) + 21 - panelClientWidth), 32};
}

std::optional<std::string> TitleAfterServerSwitch(const std::string& configuredTitle, const std::string& serverName) {
    // The last hyphen counts: "Game-S1" with "S2" becomes "Game-S2--S1".
    size_t hyphen = configuredTitle.rfind('-');
    if (hyphen == std::string::npos) return std::nullopt;
    std::string title = configuredTitle;
    title.insert(hyphen + 1, serverName + "--");
    return title;
}
