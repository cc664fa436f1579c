// Cutting the argument text of page calls with strtok rules.
#include "browser/script_arguments.h"

#include <gtest/gtest.h>

namespace {

using Pieces = std::vector<std::string>;

// A run of commas separates once and outer commas give nothing, so an empty argument vanishes and
// those after it move forward. Blanks stay.
TEST(SplitScriptArguments, FollowsStrtok) {
    EXPECT_EQ(SplitScriptArguments("2,100,200,0"), (Pieces{"2", "100", "200", "0"}));
    EXPECT_EQ(SplitScriptArguments("3"), (Pieces{"3"}));
    EXPECT_EQ(SplitScriptArguments(",,a,,,b,"), (Pieces{"a", "b"}));
    EXPECT_EQ(SplitScriptArguments(" a , b "), (Pieces{" a ", " b "}));
    EXPECT_TRUE(SplitScriptArguments(nullptr).empty());
    EXPECT_TRUE(SplitScriptArguments("").empty());
    EXPECT_TRUE(SplitScriptArguments(",,,").empty());
}

// The limit is eight unless given. The rest is dropped, not joined to the last piece.
TEST(SplitScriptArguments, IgnoresPiecesBeyondTheLimit) {
    EXPECT_EQ(SplitScriptArguments("1,2,3,4,5,6,7,8,9,10"), (Pieces{"1", "2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(SplitScriptArguments("1,2,3", 2), (Pieces{"1", "2"}));
}

}  // namespace
