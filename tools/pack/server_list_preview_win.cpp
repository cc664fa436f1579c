#include "server_list_preview.h"

#include <windows.h>

#include <algorithm>

#include "game/game_layout.h"
#include "game/side_window_rules.h"
#include "res/resource.h"
#include "skin/skin_button_rules.h"
#include "system_text.h"

namespace {

INT_PTR CALLBACK NothingToDo(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

LayoutRect ChildPlace(HWND dialog, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return {int(r.left), int(r.top), int(r.right), int(r.bottom)};
}

}  // namespace

std::optional<ServerListPanelLayout> LayOutServerListPanel(const CClientConfig& config, const LayoutRect& workArea) {
    const auto& items = config.GameButtons();
    auto serverList = std::find_if(items.begin(), items.end(), [&](const GameButtonItem& item) {
        return item.type == kServerListButtonType && item.image >= 1 && size_t(item.image) <= config.GamePics().size();
    });
    if (serverList == items.end() || config.GamePics().size() <= kServerListSwitchPicture) return {};
    // The system lays the template out; hidden, and gone again at once.
    HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_SERVER_LIST), nullptr,
                                     &NothingToDo, 0);
    if (!dialog) return {};
    ServerListPanelLayout layout;
    RECT client{};
    GetClientRect(dialog, &client);
    LayoutPoint at = ServerListPanelPosition(ButtonPositionAtCreation(*serverList, workArea), int(client.right));
    layout.panel = {at.x, at.y, at.x + int(client.right), at.y + int(client.bottom)};
    const GamePicItem& picture = config.GamePics()[kServerListSwitchPicture];
    LayoutRect button = ChildPlace(dialog, IDC_SERVER_SWITCH);
    layout.switchButton = {{picture.x, picture.PictureTop(0), picture.x + picture.width, picture.PictureTop(0) + picture.height},
                           button};
    char caption[64] = {};
    GetDlgItemTextA(dialog, IDC_SERVER_SWITCH, caption, sizeof caption);
    layout.switchCaption = caption;
    layout.switchCaptionBox = {button.left + CaptionInset(0), button.top, button.right - CaptionInset(0), button.bottom};
    for (int id : {IDC_SERVER_CURRENT_LABEL, IDC_SERVER_CHOOSE_LABEL, IDC_SERVER_LIST, IDC_SERVER_LOGOUT,
                   IDC_SERVER_CURRENT_NAME})
        layout.notCompared.push_back(ChildPlace(dialog, id));
    DestroyWindow(dialog);
    return layout;
}

void AddServerListPanel(Picture& gameWindow, const ServerListPanelLayout& layout, const Picture& sheet) {
    const LayoutRect& p = layout.panel;
    Picture panel(p.Width(), p.Height(), {kServerListBackground.r, kServerListBackground.g, kServerListBackground.b, 255});
    DrawFrameEdgesInto(panel, {kServerListFrame.r, kServerListFrame.g, kServerListFrame.b, 255});
    // The switch button stretches its picture (nearest pixel) over its place.
    const SheetBlit& blit = layout.switchButton;
    const LayoutRect& to = blit.destination;
    for (int y = std::max(to.top, 0); y < std::min(to.bottom, panel.height); ++y)
        for (int x = std::max(to.left, 0); x < std::min(to.right, panel.width); ++x) {
            int sx = blit.source.left + int((2 * int64_t(x - to.left) + 1) * blit.source.Width() / (2 * int64_t(to.Width())));
            int sy = blit.source.top + int((2 * int64_t(y - to.top) + 1) * blit.source.Height() / (2 * int64_t(to.Height())));
            if (!sheet.Contains(sx, sy)) continue;
            Rgba c = sheet.At(sx, sy);
            c.a = 255;
            panel.At(x, y) = c;
        }
    DrawSystemText(panel, layout.switchCaptionBox, layout.switchCaption,
                   {kServerListActionText.r, kServerListActionText.g, kServerListActionText.b, 255}, SystemFont::kMenu,
                   true);
    for (const LayoutRect& r : layout.notCompared)
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, panel.height); ++y)
            for (int x = std::max(r.left, 0); x < std::min(r.right, panel.width); ++x) panel.At(x, y) = {};
    for (int y = 0; y < panel.height; ++y)
        for (int x = 0; x < panel.width; ++x)
            if (gameWindow.Contains(p.left + x, p.top + y)) gameWindow.At(p.left + x, p.top + y) = panel.At(x, y);
}
