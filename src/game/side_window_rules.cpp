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
    int left = kGmChatPageWidth + item.x - kGmChatBorder / 2;
    int top = kGmChatBorder / 2 + item.y;
    return {left, top, left + picture.width, top + picture.height};
}

NamedButton NamedGmButton(const GameButtonItem& item, int maxCharWidth, int characters) {
    int width = maxCharWidth * characters;
    return {item.x - (width - item.width), width};
}

LayoutPoint ServerListPanelPosition(LayoutPoint buttonAtCreation, int panelClientWidth) {
    return {buttonAtCreation.x + 21 - panelClientWidth, 32};
}

std::optional<std::string> TitleAfterServerSwitch(const std::string& configuredTitle, const std::string& serverName) {
    size_t hyphen = configuredTitle.rfind('-');
    if (hyphen == std::string::npos) return std::nullopt;
    std::string title = configuredTitle;
    title.insert(hyphen + 1, serverName + "--");
    return title;
}
