// The caption of the launcher's and game window's close boxes.
#include "support/program_name.h"

#include <gtest/gtest.h>

TEST(ProgramNameOf, DropsTheFolderAndTheLastExtension) {
    EXPECT_EQ(ProgramNameOf("C:\\Games\\Launcher.exe"), "Launcher");
    EXPECT_EQ(ProgramNameOf("C:\\My Games\\Star.Game.exe"), "Star.Game");
    EXPECT_EQ(ProgramNameOf("Launcher.exe"), "Launcher");
    EXPECT_EQ(ProgramNameOf("C:\\Games.d\\Launcher"), "Launcher");
    // 誠 and 運 in UTF-8 (their GBK forms end in the backslash byte).
    EXPECT_EQ(ProgramNameOf("D:\\\xE8\xAA\xA0\\\xE9\x81\x8B.exe"), "\xE9\x81\x8B");
}
