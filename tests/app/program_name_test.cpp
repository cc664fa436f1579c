// The caption of the launcher's and game window's close boxes.
#include "app/program_name.h"

#include <gtest/gtest.h>

TEST(ProgramNameOf, DropsTheFolderAndTheLastExtension) {
    EXPECT_EQ(ProgramNameOf("C:\\Games\\Launcher.exe"), "Launcher");
    EXPECT_EQ(ProgramNameOf("C:\\My Games\\Star.Game.exe"), "Star.Game");
    EXPECT_EQ(ProgramNameOf("Launcher.exe"), "Launcher");
    EXPECT_EQ(ProgramNameOf("C:\\Games.d\\Launcher"), "Launcher");
}
