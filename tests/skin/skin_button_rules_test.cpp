// The skinned button's decisions.
#include "skin/skin_button_rules.h"

#include <gtest/gtest.h>

namespace {

struct KindCase {
    uint32_t style;
    ButtonKind kind;
};

TEST(ButtonKindFromStyle, OnlyAutomaticCheckBoxesAndRadiosCount) {
    const KindCase cases[] = {
        {0x0 /*BS_PUSHBUTTON*/, ButtonKind::kPush},       {0x1 /*BS_DEFPUSHBUTTON*/, ButtonKind::kPush},
        {0x2 /*BS_CHECKBOX*/, ButtonKind::kPush},         {0x3 /*BS_AUTOCHECKBOX*/, ButtonKind::kCheckBox},
        {0x4 /*BS_RADIOBUTTON*/, ButtonKind::kPush},      {0x9 /*BS_AUTORADIOBUTTON*/, ButtonKind::kRadio},
        {0x50010003, ButtonKind::kCheckBox},              {0x50010009, ButtonKind::kRadio},
        {0x50000000, ButtonKind::kPush},
    };
    for (const KindCase& c : cases) EXPECT_EQ(ButtonKindFromStyle(c.style), c.kind) << std::hex << c.style;
}

TEST(ClampDrawMode, KeepsZeroToTwo) {
    EXPECT_EQ(ClampDrawMode(-1), 0);
    EXPECT_EQ(ClampDrawMode(0), 0);
    EXPECT_EQ(ClampDrawMode(1), 1);
    EXPECT_EQ(ClampDrawMode(2), 2);
    EXPECT_EQ(ClampDrawMode(5), 2);
    EXPECT_EQ(ClampFocusMargin(-3), 0);
    EXPECT_EQ(ClampFocusMargin(4), 4);
}

TEST(LinkFromSetting, SemicolonsBecomeAmpersands) {
    EXPECT_EQ(LinkFromSetting("http://a/pay?x=1;y=2;z=3"), "http://a/pay?x=1&y=2&z=3");
    EXPECT_EQ(LinkFromSetting("http://a/"), "http://a/");
    EXPECT_EQ(LinkFromSetting(""), "");
}

}  // namespace
