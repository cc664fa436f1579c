#pragma once
// What the game window's commands, function keys and the boss key do: the
// title buttons' commands (180 + type), the four menu commands (1525 +
// type), and the shortcut table filled from the settings.
#include <array>
#include <vector>

#include "config/config_records.h"

enum class GameAction {
    kNone,
    kCloseButton,       // the GM chat window goes, then the close confirmation
    kConfirmClose,      // the close confirmation alone
    kMaximise,
    kRestore,
    kMinimise,
    kHideToTray,
    kToggleFullScreen,
    kToggleServerList,
    kShowGmChat,
    kReloadPage,
    kClearCache,        // cache clearing with confirmation
};

// The action of a title button's command 180 + type; kNone for the types
// whose command does nothing (links, the check box, unknown types).
GameAction ActionOfButtonCommand(int commandId);
// The action of a menu command taken before the command routing:
// 1526, 1527, 1528, 1530; kNone for any other identifier.
GameAction ActionOfMenuCommand(int commandId);

// Slots 1 ... 12 are the shortcut numbers: F1 ... F12, except slot 9, which
// the boss key Alt+D runs instead of F9.
class ShortcutTable {
public:
    static constexpr int kBossKeySlot = 9;

    // Binding passes in a fixed order over the buttons and menus; a later
    // pass, and a later section within a pass, takes the slot.
    static ShortcutTable Bind(const std::vector<GameButtonItem>& buttons, const std::vector<MenuItem>& menus);

    GameAction Slot(int n) const { return n >= 1 && n <= 12 ? slots_[size_t(n)] : GameAction::kNone; }
    // The action of a function key's virtual-key code (0x70 ... 0x7B);
    // kNone for F9, empty slots and any other key.
    GameAction ForFunctionKey(unsigned virtualKey) const;
    GameAction ForBossKey() const { return slots_[kBossKeySlot]; }

private:
    void Pass(const std::vector<GameButtonItem>& buttons, int type, GameAction action);
    void Pass(const std::vector<MenuItem>& menus, int type, GameAction action);
    void Put(int shortCut, GameAction action);

    std::array<GameAction, 13> slots_{};
};

// Whether a virtual key is one of F1 ... F12: the window swallows them all,
// so the page never sees a function key.
bool IsFunctionKey(unsigned virtualKey);
