// Commands, function keys and the boss key: which action each one runs.
#include "game/shortcut_table.h"

#include <gtest/gtest.h>

namespace {

GameButtonItem Button(int type, int shortCut) {
    GameButtonItem item;
    item.type = type;
    item.shortCut = shortCut;
    return item;
}

MenuItem Menu(int type, int shortCut) {
    MenuItem item;
    item.type = type;
    item.shortCut = shortCut;
    return item;
}

// The Windows virtual-key codes of the function keys are consecutive, so F(9) is 0x70 + 9 - 1 =
// 0x78 and F(12) is 0x7B.
constexpr unsigned kF1 = 0x70;
unsigned F(int n) { return kF1 + unsigned(n) - 1; }

TEST(ShortcutTable, TheSampleBindsAltDToHidingAndF8ToFullScreen) {
    // The sample: hide (type 8) on 9, full screen (11) on 8, refresh (15) on 5,
    // and [menu1] cache clearing on 6.
    auto table = ShortcutTable::Bind({Button(5, 0), Button(8, 9), Button(11, 8), Button(15, 5)}, {Menu(2, 6)});
    // The boss key reads slot 9, which the hide button filled here. The same slot is withheld from
    // F9, so one number never answers to two keys.
    EXPECT_EQ(table.ForBossKey(), GameAction::kHideToTray);
    EXPECT_EQ(table.ForFunctionKey(F(9)), GameAction::kNone) << "F9 never runs slot 9";
    EXPECT_EQ(table.ForFunctionKey(F(8)), GameAction::kToggleFullScreen);
    EXPECT_EQ(table.ForFunctionKey(F(6)), GameAction::kClearCache);
    EXPECT_EQ(table.ForFunctionKey(F(5)), GameAction::kNone) << "the refresh button's type binds nothing";
}

// The pass decides, not the position in the list: Button(10, 4) stands before Button(6, 4), yet
// restore keeps slot 4 because its pass runs later and overwrites maximise. Reordering the passes
// in Bind would change which action a shared number runs.
TEST(ShortcutTable, LaterPassesWin) {
    // Passes: close, hide, full screen, minimise, maximise, restore; then
    // menus: cache, close, full screen.
    auto table = ShortcutTable::Bind({Button(10, 4), Button(6, 4), Button(5, 3), Button(8, 2), Button(7, 2)},
                                     {Menu(1, 3), Menu(3, 2), Menu(2, 12), Menu(1, 12)});
    EXPECT_EQ(table.Slot(4), GameAction::kRestore) << "restore's pass follows maximise's";
    EXPECT_EQ(table.Slot(3), GameAction::kConfirmClose) << "the menu close follows the close button";
    // Three items claim slot 2: hide writes it first, minimise replaces it, and the menu's full
    // screen replaces that.
    EXPECT_EQ(table.Slot(2), GameAction::kToggleFullScreen) << "the menu full screen comes last";
    EXPECT_EQ(table.Slot(12), GameAction::kConfirmClose) << "menu close follows menu cache clearing";
    EXPECT_EQ(table.ForFunctionKey(F(12)), GameAction::kConfirmClose);
}

// The first three buttons have a bindable type but a number outside 1 to 12, and the remaining
// items have a valid number but a type that binds nothing. Menu type 5 is such a type, although
// its menu command does run an action.
TEST(ShortcutTable, OnlyNumbersOneToTwelveAndKnownTypesBind) {
    auto table = ShortcutTable::Bind({Button(8, 0), Button(8, 13), Button(8, -1), Button(12, 1), Button(15, 2)},
                                     {Menu(5, 11), Menu(4, 10), Menu(0, 7)});
    for (int n = 1; n <= 12; ++n) EXPECT_EQ(table.Slot(n), GameAction::kNone) << n;
    // Slot accepts numbers just outside the table and answers with no action, so callers need no
    // range check of their own.
    EXPECT_EQ(table.Slot(0), GameAction::kNone);
    EXPECT_EQ(table.Slot(13), GameAction::kNone);
}

// F11 has no built-in meaning in the table; the item's type decides what the key runs.
TEST(ShortcutTable, AMenuFullScreenOnElevenMakesF11Toggle) {
    EXPECT_EQ(ShortcutTable::Bind({}, {Menu(3, 11)}).ForFunctionKey(F(11)), GameAction::kToggleFullScreen);
    EXPECT_EQ(ShortcutTable::Bind({}, {Menu(5, 11)}).ForFunctionKey(F(11)), GameAction::kNone);
}

// Slot 9 is not tied to hiding: whatever is bound to it goes to the boss key, and still not to F9.
TEST(ShortcutTable, TheBossKeyCanRunAnyBoundAction) {
    auto table = ShortcutTable::Bind({Button(11, 9)}, {});
    EXPECT_EQ(table.ForBossKey(), GameAction::kToggleFullScreen);
    EXPECT_EQ(table.ForFunctionKey(F(9)), GameAction::kNone);
}

// 0x6F and 0x7C are the codes next to either end of the range. IsFunctionKey is separate from the
// lookup: F9 counts as a function key although ForFunctionKey gives it no action.
TEST(FunctionKeys, AreF1ToF12Only) {
    EXPECT_TRUE(IsFunctionKey(0x70));
    EXPECT_TRUE(IsFunctionKey(0x78)) << "F9 is swallowed too";
    EXPECT_TRUE(IsFunctionKey(0x7B));
    EXPECT_FALSE(IsFunctionKey(0x6F));
    EXPECT_FALSE(IsFunctionKey(0x7C)) << "F13";
    EXPECT_FALSE(IsFunctionKey(0x0D));
    // Slot 1 is bound so that the table is not empty: Enter, 0x0D, must still find nothing while
    // F1 finds its action.
    auto table = ShortcutTable::Bind({Button(7, 1)}, {});
    EXPECT_EQ(table.ForFunctionKey(0x0D), GameAction::kNone);
    EXPECT_EQ(table.ForFunctionKey(F(1)), GameAction::kMinimise);
}

// Type 5 gives 180 + 5 = 185, the close button. Commands cover more types than shortcuts do: 195,
// type 15, reloads the page, while a type 15 button binds no key.
TEST(Commands, TitleButtonCommandsAreOneHundredEightyPlusType) {
    const std::pair<int, GameAction> cases[] = {
        {181, GameAction::kNone},        {182, GameAction::kNone},
        {185, GameAction::kCloseButton}, {186, GameAction::kMaximise},
        {187, GameAction::kMinimise},    {188, GameAction::kHideToTray},
        {189, GameAction::kNone},        {190, GameAction::kRestore},
        {191, GameAction::kToggleFullScreen}, {192, GameAction::kNone},
        {193, GameAction::kToggleServerList}, {194, GameAction::kShowGmChat},
        {195, GameAction::kReloadPage},  {196, GameAction::kClearCache},
        {197, GameAction::kNone},        {198, GameAction::kNone},
        {205, GameAction::kNone},        {0, GameAction::kNone},
    };
    for (const auto& [id, action] : cases) EXPECT_EQ(ActionOfButtonCommand(id), action) << id;
}

// Menu types are numbered apart from button types: type 1 gives 1526 and asks to close, type 5
// gives 1530 and hides. A button command such as 185 means nothing here, so the two ranges must
// not be passed to each other's function.
TEST(Commands, MenuCommandsAreFifteenTwentyFivePlusType) {
    EXPECT_EQ(ActionOfMenuCommand(1526), GameAction::kConfirmClose);
    EXPECT_EQ(ActionOfMenuCommand(1527), GameAction::kClearCache);
    EXPECT_EQ(ActionOfMenuCommand(1528), GameAction::kToggleFullScreen);
    EXPECT_EQ(ActionOfMenuCommand(1529), GameAction::kNone);
    EXPECT_EQ(ActionOfMenuCommand(1530), GameAction::kHideToTray);
    EXPECT_EQ(ActionOfMenuCommand(1525), GameAction::kNone);
    EXPECT_EQ(ActionOfMenuCommand(185), GameAction::kNone);
}

}  // namespace
