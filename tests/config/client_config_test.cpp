// The settings model of "config/cg.txt": syntax, value rules, records and
// the failures reported while the package is opened.
#include "config/client_config.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "config/startup_messages.h"
#include "fixtures/test_files.h"

namespace {

// "星辰" and "客服" as GBK bytes, as a deployer's editor saves them.
const std::string kStarGbk = "\xD0\xC7\xB3\xBD";
// Two characters of two bytes each, written as escapes so that the encoding of this source cannot
// change them.
const std::string kServiceGbk = "\xBF\xCD\xB7\xFE";

// One configuration filled from text in memory, so these tests need no archive.
class Settings : public testing::Test {
protected:
    // The result is that of ReadSettings alone. A parse failure is recorded by the EXPECT but does
    // not stop the test.
    bool Load(const std::string& text) {
        EXPECT_GE(config_.LoadData(text.data(), text.size()), 0);
        return config_.ReadSettings();
    }
    CClientConfig config_;
};

// --- Reading values ---------------------------------------------------------

struct IntCase {
    // Also becomes the test's name, with "_" for each character that is no letter or digit, so two
    // rows must still differ after that change.
    const char* name;
    const char* text;
    const char* section;
    const char* key;
    // The test asks with a default of 800, so 800 here means the key was not found, while 0 means
    // it was found without a usable number.
    int32_t expected;
};

// Reading stops at the first character that fits no number: "12px" gives 12 and "0x00FF00" stops
// at the x, giving 0. A value outside 32 bits is held at the nearer end and does not wrap, so
// 99999999999 gives INT_MAX.
const IntCase kIntCases[] = {
    {"blanks around the equals sign", "[global]\npicCount = 18\n", "global", "picCount", 18},
    {"trailing blanks", "[s]\ntype=1    \n", "s", "type", 1},
    {"tab before the value", "[s]\ntype=\t4\n", "s", "type", 4},
    {"negative", "[s]\nx=-28\n", "s", "x", -28},
    {"plus sign", "[s]\nx=+7\n", "s", "x", 7},
    {"hexadecimal reads as zero", "[s]\ncolor=0x00FF00\n", "s", "color", 0},
    {"digits up to the first other character", "[s]\nwidth=12px\n", "s", "width", 12},
    {"not a number", "[s]\nwidth=wide\n", "s", "width", 0},
    {"present but empty", "[s]\nminGameWidth=\n", "s", "minGameWidth", 0},
    {"absent key gives the default", "[s]\nother=1\n", "s", "minGameWidth", 800},
    {"absent section gives the default", "[t]\nminGameWidth=1\n", "s", "minGameWidth", 800},
    {"too large for 32 bits", "[s]\nn=99999999999\n", "s", "n", INT_MAX},
    {"too small for 32 bits", "[s]\nn=-99999999999\n", "s", "n", INT_MIN},
    {"key given twice keeps the later", "[s]\nn=1\nn=2\n", "s", "n", 2},
    {"section given twice is one section", "[s]\na=1\n[t]\nb=2\n[s]\nn=3\n", "s", "a", 1},
    {"section names ignore case", "[gameButton1]\ntype=13\n", "gamebutton1", "type", 13},
    {"key names ignore case", "[global]\nGAMEBUTTONCOUNT=4\n", "global", "gameButtonCount", 4},
    {"blanks inside the brackets", "[ global ]\nn=5\n", "global", "n", 5},
    {"semicolon comment", "[s]\n;n=5\n", "s", "n", 800},
    {"hash comment", "[s]\n  # n=5\n", "s", "n", 800},
    {"commented-out section", "[s]\nn=1\n;[t]\n;n=2\n", "t", "n", 800},
    {"carriage returns only", "[s]\rn=6\rm=7\r", "s", "m", 7},
    {"CR LF line ends", "[s]\r\nn=6\r\n", "s", "n", 6},
    {"line without equals sign is ignored", "[s]\njunk line\nn=8\n", "s", "n", 8},
};

class IntValues : public testing::TestWithParam<IntCase> {};

// GetInt works straight after LoadData. ReadSettings is left out because it would refuse these
// texts, which have no linkCount.
TEST_P(IntValues, FollowAtoiAndIniRules) {
    const IntCase& c = GetParam();
    CClientConfig config;
    ASSERT_GE(config.LoadData(c.text, std::strlen(c.text)), 0);
    EXPECT_EQ(config.GetInt(c.section, c.key, 800), c.expected) << c.name;
}

// GoogleTest takes only letters, digits and underscores in a test name, so the label is converted:
// "tab before the value" becomes "tab_before_the_value".
INSTANTIATE_TEST_SUITE_P(, IntValues, testing::ValuesIn(kIntCases), [](const auto& info) {
    std::string name = info.param.name;
    // isalnum is undefined for negative values other than EOF, and a plain char may be negative,
    // hence the cast.
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

TEST(StringValues, KeepInnerTextAndDropOuterBlanks) {
    // The url line holds two traps: a semicolon starts a comment only at the beginning of a line,
    // and only the first equals sign ends the key.
    std::string text = "[s]\ntitle= " + kServiceGbk + "\nurl=a;b=c\nmsg=  two  words  \nempty=\n";
    CClientConfig config;
    ASSERT_GE(config.LoadData(text.data(), text.size()), 0);
    // The GBK bytes come back as they were written, with no conversion to another encoding.
    EXPECT_EQ(std::string(config.GetString("s", "title", "")), kServiceGbk);
    EXPECT_STREQ(config.GetString("s", "url", ""), "a;b=c");
    EXPECT_STREQ(config.GetString("s", "msg", ""), "two  words");
    // A key that is present but empty overrides the default, just as GetInt gives 0 for one. Only
    // an absent key gives the default.
    EXPECT_STREQ(config.GetString("s", "empty", "dflt"), "");
    EXPECT_STREQ(config.GetString("s", "absent", "dflt"), "dflt");
}

// --- Records ----------------------------------------------------------------

TEST_F(Settings, LinkCountBelowOneEndsTheStartWithoutAMessage) {
    // Shared by both reporters: one for a count of 0, one for a configuration that never had a
    // text. It must stay false, so a caller learns of this end only from the result of
    // ReadSettings.
    bool reported = false;
    config_.SetFailureReporter([&](const char*, const char*) { reported = true; });
    EXPECT_FALSE(Load("[global]\nlinkCount=0\n[link1]\ntype=4\n"));
    CClientConfig absent;
    absent.SetFailureReporter([&](const char*, const char*) { reported = true; });
    EXPECT_FALSE(absent.ReadSettings());
    EXPECT_FALSE(reported);
}

// This is about the least text that ReadSettings accepts. The one link is counted but has no
// section, so it consists of defaults as well.
TEST_F(Settings, DefaultsOfAnAlmostEmptyText) {
    ASSERT_TRUE(Load("[global]\nlinkCount=1\n"));
    const GlobalSettings& s = config_.Settings();
    EXPECT_EQ(s.port, 80);
    EXPECT_EQ(s.titleColor, 0xFFFFFF);
    EXPECT_EQ(s.loginCenterColor, 0xFFFFFF);
    EXPECT_EQ(s.minGameWidth, 800);
    EXPECT_EQ(s.minGameHeight, 600);
    EXPECT_STREQ(s.title, "");
    // The parentheses matter: this is eight entries of 9, where braces would make a list of the
    // two numbers 8 and 9.
    EXPECT_EQ(config_.EdgeImages(), std::vector<int32_t>(8, 9));
    ASSERT_EQ(config_.Links().size(), 1u);
    EXPECT_STREQ(config_.Links()[0].url, "_blank");
    EXPECT_TRUE(config_.Menus().empty());
    EXPECT_TRUE(config_.GamePics().empty());
    EXPECT_TRUE(config_.GameButtons().empty());
    EXPECT_TRUE(s.trustedHosts.empty());
    EXPECT_EQ(s.documentMode, 0);
    EXPECT_TRUE(config_.Servers().empty());
    EXPECT_EQ(s.logoutUrl, "");
    EXPECT_TRUE(s.linkSchemes.empty());
}

// The list is cleaned as it is read: entries are trimmed and put in lower case, and the empty ones
// between or after commas are dropped, leaving two here.
TEST_F(Settings, OptInKeysForTrustedHostsAndTheDocumentMode) {
    ASSERT_TRUE(Load("[global]\nlinkCount=1\ndocumentMode=11\n"
                     "trustedHosts= Games.Example.net ,, s1.example.org,\t\n"));
    EXPECT_EQ(config_.Settings().trustedHosts, (std::vector<std::string>{"games.example.net", "s1.example.org"}));
    EXPECT_EQ(config_.Settings().documentMode, 11);
}

// Lower case matters for comparing, since SchemeOfUrl also gives its schemes in lower case.
TEST_F(Settings, LinkSchemesAreAListLikeTrustedHosts) {
    ASSERT_TRUE(Load("[global]\nlinkCount=1\nlinkSchemes= Tencent , weixin,,\t\n"));
    EXPECT_EQ(config_.Settings().linkSchemes, (std::vector<std::string>{"tencent", "weixin"}));
}

// --- The server list: [global] serverCount, [server%d], logoutUrl -----------

TEST_F(Settings, ServersAreReadInSectionOrderWithAbsentKeysEmpty) {
    // "一区 星辰" in GBK, with the blank inside the value kept.
    const std::string firstName = "\xD2\xBB\xC7\xF8 " + kStarGbk;
    // The number in the section's name sets the place, not the order in the text: [server2] comes
    // first here but lands at index 1. The absent [server3] still takes its place, so [server4]
    // keeps index 3, and the count of 4 leaves [server5] unread.
    ASSERT_TRUE(Load("[global]\nlinkCount=1\nserverCount = 4\n"
                     "[server2]\nurl=http://s2.example.net/play?skey=2&from=http://www.game.localhost/login\n"
                     "[Server1]\nname= " + firstName + " \nurl=http://s1.example.net/play?a=1;b=2\n"
                     "[server4]\nname=four\nurl=\n"
                     "[server5]\nname=beyond the count\nurl=http://s5.example.net/\n"));
    const std::vector<ServerItem>& servers = config_.Servers();
    // An ASSERT, because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(servers.size(), 4u);
    EXPECT_EQ(servers[0].name, firstName);
    EXPECT_EQ(servers[0].url, "http://s1.example.net/play?a=1;b=2");
    EXPECT_EQ(servers[1].name, "") << "no name key";
    EXPECT_EQ(servers[1].url, "http://s2.example.net/play?skey=2&from=http://www.game.localhost/login");
    EXPECT_EQ(servers[2].name, "") << "[server3] is absent";
    EXPECT_EQ(servers[2].url, "");
    EXPECT_EQ(servers[3].name, "four");
    EXPECT_EQ(servers[3].url, "") << "url present but empty";
}

// One way of writing the count that must give no servers.
struct ServerCountCase {
    const char* name;
    const char* countLine;  // the [global] line, or "" for none
};

// Text and an empty value read as 0. The most negative row is held at INT_MIN and must not turn
// into a large positive count on the way.
const ServerCountCase kNoServers[] = {
    {"absent", ""},
    {"zero", "serverCount=0\n"},
    {"negative", "serverCount=-3\n"},
    {"most negative", "serverCount=-99999999999\n"},
    {"empty", "serverCount=\n"},
    {"not a number", "serverCount=two\n"},
};

class NoServers : public testing::TestWithParam<ServerCountCase> {};

// [server1] is there to be found, so the list stays empty only if the count decides. ReadSettings
// still succeeds: a deployment may have no servers, though it must have a link.
TEST_P(NoServers, LeaveTheListEmptyThoughSectionsArePresent) {
    CClientConfig config;
    std::string text = std::string("[global]\nlinkCount=1\n") + GetParam().countLine +
                       "[server1]\nname=one\nurl=http://s1.example.net/\n";
    ASSERT_GE(config.LoadData(text.data(), text.size()), 0);
    ASSERT_TRUE(config.ReadSettings());
    EXPECT_TRUE(config.Servers().empty()) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(, NoServers, testing::ValuesIn(kNoServers), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

TEST_F(Settings, LogoutUrlIsKeptWholeHoweverLong) {
    // Longer than any fixed field of the settings: nothing may cut it.
    std::string address = "http://127.0.0.1:18080/login?from=logout&pad=" + std::string(400, 'p') + "&end=1";
    // The blanks and the tab around the address go, while everything inside it stays.
    ASSERT_TRUE(Load("[global]\nlinkCount=1\nlogoutUrl=  " + address + "\t\n"));
    EXPECT_EQ(config_.Settings().logoutUrl, address);
    // Guards the test itself: with shorter padding, a fixed field of 256 bytes could hold the
    // address and the check above would prove nothing.
    EXPECT_GT(config_.Settings().logoutUrl.size(), 255u);
}

// Only commas separate entries. A text of blanks and commas gives an empty list, not a list of
// empty hosts.
TEST(HostList, SplitsAtCommasAndDropsBlanksAndEmptyEntries) {
    EXPECT_TRUE(SplitHostList("").empty());
    EXPECT_TRUE(SplitHostList(" , ,").empty());
    EXPECT_EQ(SplitHostList("a.test"), (std::vector<std::string>{"a.test"}));
    EXPECT_EQ(SplitHostList("A.Test,b .test"), (std::vector<std::string>{"a.test", "b .test"}))
        << "inner blanks stay: the entry is then no host name";
}

// The count sets the number of records, so [link2] and the commented-out [menu2] still get one
// each. If the commented lines were read as part of [menu1], its shortCut would be 6 instead of 8.
TEST_F(Settings, CountedSectionsThatAreAbsentGiveDefaultRecords) {
    ASSERT_TRUE(Load("[global]\nlinkCount=2\nmenuCount=2\n"
                     "[link1]\ntype=3\nx=5\n"
                     "[menu1]\ntype=3\nshortCut=8\n;[menu2]\n;type=2\n;shortCut=6\n"));
    ASSERT_EQ(config_.Links().size(), 2u);
    EXPECT_EQ(config_.Links()[0].type, 3);
    EXPECT_STREQ(config_.Links()[1].url, "_blank");
    EXPECT_EQ(config_.Links()[1].type, 0);
    EXPECT_EQ(config_.Links()[1].x, 0);
    ASSERT_EQ(config_.Menus().size(), 2u);
    EXPECT_EQ(config_.Menus()[0].shortCut, 8);
    EXPECT_EQ(config_.Menus()[1].type, 0);
    EXPECT_EQ(config_.Menus()[1].shortCut, 0);
}

TEST_F(Settings, CountsAreCutToTheMostTheProgramReads) {
    // The largest count once overflowed the loop; a huge one built
    // billions of default records.
    ASSERT_TRUE(Load("[global]\nlinkCount=2147483647\nmenuCount=1001\npicCount=99999999999\n"
                     "gameButtonCount=1000\nserverCount=2147483647\n[link1000]\ntype=4\n"
                     "[server1000]\nname=last\n[server1001]\nname=beyond\n"));
    // The counts in the text approach the limit from several sides: 1000 is exactly on it, 1001
    // just over, and 99999999999 does not even fit 32 bits. Each list ends at 1000.
    EXPECT_EQ(config_.Links().size(), size_t(kMostNumberedSections));
    EXPECT_EQ(config_.Links().back().type, 4) << "the last section read is the 1000th";
    EXPECT_EQ(config_.Menus().size(), size_t(kMostNumberedSections));
    EXPECT_EQ(config_.GamePics().size(), size_t(kMostNumberedSections));
    EXPECT_EQ(config_.GameButtons().size(), size_t(kMostNumberedSections));
    ASSERT_EQ(config_.Servers().size(), size_t(kMostNumberedSections));
    EXPECT_EQ(config_.Servers().back().name, "last") << "the last server read is the 1000th";
    // GetCount makes the cut itself, so code that asks for a count gets the same number as the
    // length of the list.
    EXPECT_EQ(config_.GetCount("linkCount"), kMostNumberedSections);
    EXPECT_EQ(config_.GetCount("menuCount"), kMostNumberedSections);
}

// A button's image is a picture number counted from 1: image=2 takes 64 by 20 from [gamePic2].
// With two pictures, 3 and 0 both name none, and the button keeps a size of 0 instead of reading
// outside the list.
TEST_F(Settings, GameButtonsTakeTheSizeOfTheirPicture) {
    ASSERT_TRUE(Load("[global]\nlinkCount=1\npicCount=2\ngameButtonCount=3\n"
                     "[gamePic1]\nwidth=26\nheight=22\n[gamePic2]\nwidth=64\nheight=20\ny=35\ninterval=3\n"
                     "[gameButton1]\ntype=5\nimage=2\nx=-34\n"
                     "[gamebutton2]\nimage=3\n[gamebutton3]\nimage=0\n"));
    const auto& buttons = config_.GameButtons();
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0].type, 5);
    EXPECT_EQ(buttons[0].x, -34);
    EXPECT_EQ(buttons[0].width, 64);
    EXPECT_EQ(buttons[0].height, 20);
    EXPECT_EQ(buttons[0].color, 0xFFFFFF);
    EXPECT_EQ(buttons[1].width, 0);  // names no picture
    EXPECT_EQ(buttons[2].height, 0);
}

// The top is y + index * (height + interval): 35, then 35 + 29 = 64, then 35 + 58 = 93.
TEST(GamePicItem, PicturesOfAPieceFollowOneAnother) {
    GamePicItem pic;
    pic.y = 35;
    pic.height = 26;
    pic.interval = 3;
    EXPECT_EQ(pic.PictureTop(0), 35);
    EXPECT_EQ(pic.PictureTop(1), 64);
    EXPECT_EQ(pic.PictureTop(2), 93);

    // Settings may hold any 32-bit values: the place is held to 32 bits.
    pic.y = INT_MAX - 10;
    // The true sum is INT_MAX - 10 + 58, which is 48 too many, so it is held at INT_MAX.
    EXPECT_EQ(pic.PictureTop(2), INT_MAX);
    pic.y = 0;
    pic.height = INT_MIN;
    pic.interval = -1;
    // Here height + interval is already below INT_MIN before it is doubled. In 32 bits that sum
    // would overflow, so it has to be formed in a wider type and cut only at the end.
    EXPECT_EQ(pic.PictureTop(2), INT_MIN);
}

// Each field has its own limit: the same 300 bytes come back as 127 in the title and as 63 in the
// game header.
TEST_F(Settings, LongValuesAreCutToTheirFields) {
    std::string longTitle(300, 'T');
    std::string gbkTips;
    for (int i = 0; i < 20; ++i) gbkTips += kStarGbk;  // 80 bytes, 2 per character
    ASSERT_TRUE(Load("[global]\nlinkCount=1\ntitle=" + longTitle + "\ngameheader=" + longTitle +
                     "\ngameButtonCount=1\n[gamebutton1]\ntips=x" + gbkTips + "\n"));
    EXPECT_EQ(std::string(config_.Settings().title), std::string(127, 'T'));
    EXPECT_EQ(std::string(config_.GameHeader()), std::string(63, 'T'));
    // 31 bytes fit: "x" and 15 whole characters; the 16th would be split.
    EXPECT_EQ(std::string(config_.GameButtons()[0].tips), "x" + gbkTips.substr(0, 30));
}

// --- Opening the package ----------------------------------------------------

struct Reported {
    // Copies, so a report can be compared after the callback has returned, whatever becomes of the
    // pointers it was given.
    std::string text, caption;
};

// Opens packages from bytes in memory and keeps every failure report, so a test can check the
// result and the message together.
class Package : public testing::Test {
protected:
    // The reporter is set before opening because failures are reported during the call. It stays
    // in place for a later LoadIni.
    bool Open(std::vector<uint8_t> file) {
        config_.SetFailureReporter([this](const char* text, const char* caption) {
            reports_.push_back({text, caption});
        });
        // Taken before the move: function arguments have no fixed order of evaluation, so
        // file.size() inside the call could see an emptied vector.
        size_t size = file.size();
        return config_.OpenArchiveBytes(Shared(std::move(file)), size);
    }
    std::vector<uint8_t> Plain() { return ReadBytes(FixturePath("hello-x86_64.exe")); }
    // Exactly one report is expected, since a second would mean another message for the same
    // failure. The ASSERT leaves only this helper, not the calling test, but does keep reports_[0]
    // from being read when there is none.
    void ExpectOneReport(const char* text) {
        ASSERT_EQ(reports_.size(), 1u);
        EXPECT_EQ(reports_[0].text, text);
        EXPECT_EQ(reports_[0].caption, startup_text::kCaption);
    }
    CClientConfig config_;
    std::vector<Reported> reports_;
};

TEST_F(Package, NothingAppended) {
    EXPECT_FALSE(Open(Plain()));
    ExpectOneReport(startup_text::kNothingAppended);
}

// Something does follow the program here, so the message must be the one for data that is no
// archive, not the one for nothing appended.
TEST_F(Package, JunkAppended) {
    EXPECT_FALSE(Open(Concat(Plain(), std::vector<uint8_t>(2000, 0x42))));
    ExpectOneReport(startup_text::kNotZip);
}

TEST_F(Package, NoSettingsText) {
    ASSERT_TRUE(Open(Concat(Plain(), ReadBytes(FixturePath("deflated.zip")))));
    // deflated.zip holds the sample; ask for a name it lacks.
    EXPECT_FALSE(config_.LoadIni("config/CG.txt"));
    // Names in the archive are matched by case, so CG.txt does not find cg.txt. Opening succeeded
    // without a report, which leaves LoadIni as the source of this one.
    ExpectOneReport(startup_text::kIniMissing);
}

// Follows the order a start needs: open the archive, load the text from it, then read the
// settings. Each step builds on the one before, hence the ASSERTs.
TEST_F(Package, TheSampleDeploymentLoads) {
    ASSERT_TRUE(Open(ReadBytes(FixturePath("signed-i686.exe"))));
    ASSERT_TRUE(config_.LoadIni("config/cg.txt"));
    ASSERT_TRUE(config_.ReadSettings());
    EXPECT_TRUE(reports_.empty());

    // Compares four bytes, the title's first two GBK characters, and leaves the rest of the title
    // open.
    EXPECT_EQ(std::string(config_.Settings().title).substr(0, 4), kStarGbk);
    EXPECT_STREQ(config_.Settings().firstUrl, "");
    EXPECT_STREQ(config_.GameHeader(), "/game/play");
    ASSERT_EQ(config_.Links().size(), 7u);
    EXPECT_EQ(config_.Links()[4].type, LinkItem::kWebArea);
    // The semicolon inside the address must survive, as it does in StringValues.
    EXPECT_STREQ(config_.Links()[5].url, "http://127.0.0.1:18080/pay?from=launcher;lang=zh");
    ASSERT_EQ(config_.Menus().size(), 2u);
    EXPECT_EQ(config_.Menus()[1].shortCut, 11);  // [menu2] binds F11
    EXPECT_EQ(config_.GamePics().size(), 20u);
    ASSERT_EQ(config_.GameButtons().size(), 13u);
    EXPECT_EQ(config_.GameButtons()[0].type, 5);
    EXPECT_EQ(config_.GameButtons()[2].type, 10);  // written [gameButton3]
    EXPECT_EQ(config_.GameButtons()[4].shortCut, 9);
    // The sample names all eight pictures, so none of the default nines remains.
    EXPECT_EQ(config_.EdgeImages(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_EQ(config_.Servers().size(), 2u);
    EXPECT_EQ(config_.Servers()[0].name, "\xD2\xBB\xC7\xF8 " + kStarGbk);  // "一区 星辰"
    EXPECT_EQ(config_.Servers()[1].url,
              "http://127.0.0.1:18080/game/play?server=2&skey=8&from=http://www.game.localhost/login");
    EXPECT_EQ(config_.Settings().logoutUrl, "http://127.0.0.1:18080/login?logout=1");
}

}  // namespace
