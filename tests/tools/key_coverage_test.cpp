// Every key the program reads is checked: a value the windows cannot use
// (or one the program would read otherwise than written), put into the
// sample, makes pack report that very key. A key ReadSettings learns to
// read fails here until pack checks it and a case below shows it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "deployment_copy.h"

namespace {

// One setting of the sample and a value for it that pack has to report at that very key.
struct Mutation {
    const char* section;  // a section of the sample
    const char* key;
    std::string value;
};

// GoogleTest calls this to show a parameter; without it a failure would list the bytes of the
// structure.
void PrintTo(const Mutation& c, std::ostream* out) { *out << c.section << " " << c.key; }

// Must stand before kMutations, which copies it: objects of one file are initialized in the order
// they are written.
const std::string kTooLong(300, 'x');  // longer than any text field

const Mutation kMutations[] = {
    // Read and kept, but no window uses them: still read as numbers.
    {"global", "top", "0x10"},
    {"global", "left", "0x10"},
    {"global", "right", "0x10"},
    {"global", "bottom", "0x10"},
    {"global", "topLeftImage", "0x10"},
    {"global", "topRightImage", "0x10"},
    {"global", "bottomLeftImage", "0x10"},
    {"global", "bottomRight", "0x10"},
    {"global", "topImage", "0x10"},
    {"global", "leftImage", "0x10"},
    {"global", "htmlHeadHeight", "0x10"},
    {"global", "loginCenterColor", "0x10"},
    {"global", "notifyCloseTitle", kTooLong},
    {"gamePic9", "count", "0x3"},
    // What the windows act on.
    {"global", "gameheader", ""},
    {"global", "linkCount", "0"},
    {"global", "menuCount", "-1"},
    {"global", "picCount", "-1"},
    {"global", "gameButtonCount", "-1"},
    {"global", "minGameWidth", "0"},
    {"global", "minGameHeight", "0"},
    {"global", "urlplatform", "ftp://127.0.0.1/api?sid="},
    {"global", "platform", ""},
    {"global", "gkey", ""},
    {"global", "skey", kTooLong},
    {"global", "sign", ""},
    {"global", "edgeImage1", "0"},
    {"global", "edgeImage2", "21"},  // beyond picCount
    {"global", "edgeImage3", "-1"},
    {"global", "edgeImage4", "0"},
    {"global", "edgeImage5", "0"},
    {"global", "edgeImage6", "0"},
    {"global", "edgeImage7", "0"},
    {"global", "edgeImage8", "0"},
    {"global", "titleColor", "16777216"},
    {"global", "title", ""},
    {"global", "firstUrl", "go"},
    {"global", "notityTitle", ""},
    {"global", "clearFlashTitle", ""},
    {"global", "clearFlashMsg", ""},
    {"global", "closeMsg", ""},
    {"global", "versionUrl", "version.txt"},
    {"global", "exeUrl", "Launcher.exe"},
    {"global", "server", ""},
    {"global", "version", "one"},
    {"global", "port", "70000"},
    {"global", "logx", "-5"},
    {"global", "logy", "30"},
    {"global", "titlex", "-5"},
    {"global", "titley", "30"},
    {"global", "titleWidth", "0"},
    {"global", "titleHeight", "0"},
    {"global", "trustedHosts", "http://games.example.net/"},
    {"global", "linkSchemes", "tencent://"},
    {"global", "documentMode", "6"},
    {"global", "serverCount", "-1"},
    {"global", "logoutUrl", "javascript:logout()"},
    {"global", "loginHost", "com.cn"},
    {"link3", "url", ""},
    {"link1", "x", "700"},
    {"link1", "y", "500"},
    {"link5", "width", "0"},
    {"link5", "height", "0"},
    {"link2", "type", "9"},
    {"menu1", "title", kTooLong},
    {"menu1", "type", "5"},
    {"menu1", "shortCut", "13"},
    {"gamePic9", "x", "-1"},
    {"gamePic9", "y", "-1"},
    {"gamePic9", "width", "0"},
    {"gamePic9", "height", "0"},
    {"gamePic9", "interval", "999"},
    {"gamebutton1", "x", "34"},
    {"gamebutton1", "y", "20"},
    {"gamebutton10", "type", "40"},
    {"gamebutton1", "image", "0"},
    {"gamebutton7", "color", "-1"},
    {"gamebutton5", "shortCut", "13"},
    {"gamebutton7", "title", kTooLong},
    {"gamebutton9", "url", ""},
    {"gamebutton9", "tips", kTooLong},
    {"server1", "name", ""},
    {"server2", "url", "http://127.0.0.1:18080/game/play?server=2&skey=8"},
};

// Compares two sets of names such as "link%d url": those with a row above and those ReadSettings
// asks for while it reads the sample. The sample therefore needs at least one section of every
// numbered kind, or that kind's keys would not be asked for.
TEST(KeyCoverage, EveryKeyTheProgramReadsHasACase) {
    std::set<std::string> cases;
    for (const Mutation& m : kMutations) cases.insert(SectionFormat(m.section) + " " + m.key);
    std::set<std::string> read;
    for (const CClientConfig::KeyRead& key : KeysTheProgramReads()) {
        std::string name = SectionFormat(key.section) + " " + key.key;
        read.insert(name);
        // EXPECT rather than ASSERT, so one run names all the keys that lack a row.
        EXPECT_TRUE(cases.count(name)) << "[" << name << "]: no case shows that pack checks it";
    }
    // The other direction: a row whose key is no longer read, or is misspelt, fails instead of
    // staying on unnoticed.
    for (const std::string& name : cases) EXPECT_TRUE(read.count(name)) << name << ": the program does not read it";
}

class KeyChecks : public testing::TestWithParam<Mutation> {};

TEST_P(KeyChecks, ReportAValueTheWindowsCannotUseAtItsKey) {
    const Mutation& m = GetParam();
    DeploymentCopy deployment;
    // Edits the copy on disk, so it has to precede Check.
    deployment.Set(m.section, m.key, m.value);
    std::vector<Finding> findings = deployment.Check();
    // Gives, for example, "config/cg.txt [link3] url", the exact form in which pack names a place.
    const std::string where = std::string("config/cg.txt [") + m.section + "] " + m.key;
    bool found = false;
    // Severity and message are left open here, as some values are errors and others only warnings;
    // the cases in pack_test.cpp pin those down for many keys.
    for (const Finding& f : findings) found |= f.where == where;
    // Only the first 20 bytes of the value are shown, or kTooLong would fill the message with 300
    // letters.
    EXPECT_TRUE(found) << where << " = \"" << m.value.substr(0, 20) << "\"\n" << Describe(findings);
}

// Section and key consist of letters and digits, so joined by an underscore they form a valid
// name, such as "link3_url".
INSTANTIATE_TEST_SUITE_P(, KeyChecks, testing::ValuesIn(kMutations), [](const auto& info) {
    return std::string(info.param.section) + "_" + info.param.key;
});

}  // namespace
