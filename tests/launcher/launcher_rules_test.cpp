// When the launcher hands over to the game, shows its page, and which keys
// it keeps from the dialog.
#include "launcher/launcher_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(ReachesGamePage, IsAByteExactSubstringTest) {
    EXPECT_TRUE(ReachesGamePage("http://g.localhost/gameheader.php?skey=7&x", "gameheader"));
    EXPECT_FALSE(ReachesGamePage("http://g.localhost/GameHeader.php", "gameheader"));
    EXPECT_FALSE(ReachesGamePage("http://g.localhost/login", "gameheader"));
    EXPECT_TRUE(ReachesGamePage("about:blank", ""));  // an empty text is in every address
}

TEST(RevealsLoginPage, NotForTheBlankPageOrScriptAddresses) {
    EXPECT_TRUE(RevealsLoginPage("http://www.game.localhost/login"));
    EXPECT_FALSE(RevealsLoginPage("about:blank"));
    EXPECT_FALSE(RevealsLoginPage("javascript:void(0)"));
    EXPECT_FALSE(RevealsLoginPage("http://x/?next=javascript"));
}

TEST(LauncherKeys, EnterAndEscapeGoToThePageFunctionKeysAndModifiedKeysAreSwallowed) {
    struct Case {
        unsigned key;
        bool control, shift;
        LauncherKey translucent;
    } cases[] = {
        {0x0D, false, false, LauncherKey::kToPage},
        {0x1B, false, false, LauncherKey::kToPage},
        {0x0D, true, false, LauncherKey::kToPage},  // Enter before the modifier rule
        {0x70, false, false, LauncherKey::kSwallow},
        {0x7B, false, false, LauncherKey::kSwallow},
        {0x7C, false, false, LauncherKey::kDefault},  // F13 is not among them
        {'A', true, false, LauncherKey::kSwallow},
        {'A', false, true, LauncherKey::kSwallow},
        {'A', false, false, LauncherKey::kDefault},
        {0x09, false, false, LauncherKey::kDefault},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyTranslucentKey(c.key, c.control, c.shift), c.translucent) << c.key;
    EXPECT_EQ(ClassifyControlKey(0x0D), LauncherKey::kToPage);
    EXPECT_EQ(ClassifyControlKey(0x1B), LauncherKey::kToPage);
    EXPECT_EQ(ClassifyControlKey(0x70), LauncherKey::kDefault);
}

}  // namespace
