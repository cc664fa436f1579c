/*
 * Translates command identifiers and function keys into GameAction values, which it returns
 * without carrying them out. Button and menu commands are decoded by subtracting their base
 * number. Shortcuts take another path: Bind fills a table of slots from the configured buttons and
 * menus, and ForFunctionKey later looks a pressed key up in it.
 */
#include "game/shortcut_table.h"

#include "game/game_layout.h"

namespace {
constexpr int kButtonCommandBase = 180;
constexpr int kMenuCommandBase = 1525;
constexpr unsigned kF1 = 0x70;
constexpr unsigned kF9 = 0x78;
constexpr unsigned kF12 = 0x7B;
}  // namespace

GameAction ActionOfButtonCommand(int commandId) {
    switch (commandId - kButtonCommandBase) {
    case kCloseButtonType:
        return GameAction::kCloseButton;
    case kMaximiseButtonType:
        return GameAction::kMaximise;
    case kMinimiseButtonType:
        return GameAction::kMinimise;
    case kHideButtonType:
        return GameAction::kHideToTray;
    case kRestoreButtonType:
        return GameAction::kRestore;
    case kFullScreenButtonType:
        return GameAction::kToggleFullScreen;
    case kServerListButtonType:
        return GameAction::kToggleServerList;
    case kGmChatButtonType:
        return GameAction::kShowGmChat;
    case kRefreshButtonType:
        return GameAction::kReloadPage;
    case kClearCacheButtonType:
        return GameAction::kClearCache;
    default:
        return GameAction::kNone;
    }
}

GameAction ActionOfMenuCommand(int commandId) {
    // For example, 1530 - 1525 = 5 hides to the tray, while 1529 gives 4, which has no case and so
    // no action.
    switch (commandId - kMenuCommandBase) {
    case 1:
        return GameAction::kConfirmClose;
    case 2:
        return GameAction::kClearCache;
    case 3:
        return GameAction::kToggleFullScreen;
    case 5:
        return GameAction::kHideToTray;
    default:
        return GameAction::kNone;
    }
}

// The order of the passes settles conflicts, because Put overwrites. If the hide and full-screen
// buttons both ask for shortcut 5, full screen keeps it; a bound menu with shortcut 5 would then
// replace that. Reordering the calls changes which action wins.
ShortcutTable ShortcutTable::Bind(const std::vector<GameButtonItem>& buttons, const std::vector<MenuItem>& menus) {
    ShortcutTable table;
    table.Pass(buttons, kCloseButtonType, GameAction::kCloseButton);
    table.Pass(buttons, kHideButtonType, GameAction::kHideToTray);
    table.Pass(buttons, kFullScreenButtonType, GameAction::kToggleFullScreen);
    table.Pass(buttons, kMinimiseButtonType, GameAction::kMinimise);
    table.Pass(buttons, kMaximiseButtonType, GameAction::kMaximise);
    table.Pass(buttons, kRestoreButtonType, GameAction::kRestore);
    // Menu types: 1 close, 2 cache clearing, 3 full screen; type 5 binds nothing.
    table.Pass(menus, 2, GameAction::kClearCache);
    table.Pass(menus, 1, GameAction::kConfirmClose);
    table.Pass(menus, 3, GameAction::kToggleFullScreen);
    return table;
}

void ShortcutTable::Pass(const std::vector<GameButtonItem>& buttons, int type, GameAction action) {
    for (const GameButtonItem& button : buttons)
        if (button.type == type) Put(button.shortCut, action);
}

void ShortcutTable::Pass(const std::vector<MenuItem>& menus, int type, GameAction action) {
    for (const MenuItem& menu : menus)
        if (menu.type == type) Put(menu.shortCut, action);
}

void ShortcutTable::Put(int shortCut, GameAction action) {
    // Numbers outside 1 to 12 are ignored, which keeps the index inside the 13-element array and
    // leaves slot 0 at kNone.
    if (shortCut >= 1 && shortCut <= 12) slots_[size_t(shortCut)] = action;
}

GameAction ShortcutTable::ForFunctionKey(unsigned virtualKey) const {
    // The range test also protects the subtraction below, which is unsigned and would wrap for
    // codes under F1. F9 is turned away even when slot 9 is filled, since that slot is read
    // through ForBossKey.
    if (!IsFunctionKey(virtualKey) || virtualKey == kF9) return GameAction::kNone;
    // F5 is 0x74, so 0x74 - 0x70 + 1 gives slot 5.
    return slots_[virtualKey - kF1 + 1];
}

bool IsFunctionKey(unsigned virtualKey) { return virtualKey >= kF1 && virtualKey <= kF12; }
