// The deployer's packing tool: what its checks report, by file, section
// and key, and what the command does with packages, settings texts in
// either encoding, validation and previews.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <algorithm>

#include "config/pe_image.h"
#include "config/zip_reader.h"
#include "deployment_check.h"
#include "deployment_copy.h"
#include "fixtures/test_files.h"
#include "game/game_layout.h"

namespace fs = std::filesystem;

namespace {

// --- Checks ------------------------------------------------------------------

// The sample is what deployers copy first: it passes without an error or a
// warning, so every finding a deployer sees on a copy is one of their own.
// Only notes remain, the choices it makes (the shortcut's file name).
TEST(PackCheck, TheSampleDeploymentPassesWithoutAWarning) {
    std::vector<Finding> findings = DeploymentCopy().Check();
    for (const Finding& f : findings) EXPECT_EQ(f.severity, Finding::kNote) << Describe(findings);
    EXPECT_TRUE(Has(findings, Finding::kNote, "config/cg.txt [global] title",
                    "the desktop shortcut is named \"星辰传说.lnk\""))
        << Describe(findings);
}

// The sample's title buttons, as the program reads them.
std::vector<GameButtonItem> SampleButtons() {
    std::vector<uint8_t> text = ReadBytes(FixturePath("deployment/config/cg.txt"));
    CClientConfig config;
    EXPECT_GE(config.LoadData(reinterpret_cast<const char*>(text.data()), text.size()), 0);
    EXPECT_TRUE(config.ReadSettings());
    return config.GameButtons();
}

// The widest a caption is drawn in the system's menu font (9 points at 96
// dots per inch): 12 pixels a Chinese character (two GBK bytes), at most 8 a
// Latin one.
int CaptionWidth(const std::string& gbk) {
    int width = 0;
    for (size_t i = 0; i < gbk.size(); ++i) {
        bool doubleByte = static_cast<unsigned char>(gbk[i]) >= 0x81 && i + 1 < gbk.size();
        width += doubleByte ? 12 : 8;
        if (doubleByte) ++i;
    }
    return width;
}

// A button draws its caption centred into its picture less 2 pixels at
// each side, and cuts what does not fit.
TEST(SampleDeployment, EveryCaptionFitsItsButton) {
    int captions = 0;
    for (const GameButtonItem& button : SampleButtons()) {
        if (!button.title[0] || button.width == 0) continue;
        ++captions;
        EXPECT_LE(CaptionWidth(button.title) + 4, button.width)
            << "the caption of the button of type " << button.type << " is cut";
    }
    EXPECT_GE(captions, 6) << "the sample's captioned buttons";
}

// The refresh button is the one title button that is ever disabled (while
// a server switch loads its page). Disabled, a button shows its normal
// picture with the caption in the system's grey and white: the enabled
// caption must be of another colour, or disabled looks enabled.
TEST(SampleDeployment, TheRefreshButtonLooksDifferentWhenDisabled) {
    int refreshButtons = 0;
    for (const GameButtonItem& button : SampleButtons()) {
        if (button.type != kRefreshButtonType) continue;
        ++refreshButtons;
        const int red = button.color & 0xFF, green = (button.color >> 8) & 0xFF, blue = (button.color >> 16) & 0xFF;
        // Far from white and from every grey: a colour, not a shade.
        EXPECT_GE(std::max({red, green, blue}) - std::min({red, green, blue}), 64) << "caption colour " << button.color;
    }
    EXPECT_EQ(refreshButtons, 1);
}

struct BrokenCase {
    const char* name;
    std::function<void(DeploymentCopy&)> breakIt;
    Finding::Severity severity;
    const char* where;
    const char* message;  // part of the message
};

void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }

auto Set(const char* section, const char* key, std::string value) {
    return [=](DeploymentCopy& d) { d.Set(section, key, value); };
}

const BrokenCase kBroken[] = {
    // The package as the program opens it.
    {"no settings text", [](DeploymentCopy& d) { d.Remove("config/cg.txt"); }, Finding::kError, "config/cg.txt",
     "读取ini文件失败"},
    {"no link", Set("global", "linkCount", "0"), Finding::kError, "config/cg.txt [global] linkCount", "at least 1"},
    {"count beyond what the program reads", Set("global", "menuCount", "2147483647"), Finding::kWarning,
     "config/cg.txt [global] menuCount", "only 1000 sections count"},
    {"count naming an absent section", Set("global", "picCount", "21"), Finding::kWarning,
     "config/cg.txt [gamePic21]", "absent"},
    // Numbers and texts of [global].
    {"a number in hexadecimal", Set("global", "titleColor", "0xFFFFFF"), Finding::kWarning,
     "config/cg.txt [global] titleColor", "\"0xFFFFFF\" reads as 0: write numbers in decimal"},
    {"a colour out of range", Set("global", "titleColor", "16777216"), Finding::kWarning,
     "config/cg.txt [global] titleColor", "is no colour"},
    {"no port", Set("global", "port", "0"), Finding::kError, "config/cg.txt [global] port", "is no TCP port"},
    {"no smallest width", Set("global", "minGameWidth", ""), Finding::kError,
     "config/cg.txt [global] minGameWidth", "without a width"},
    {"empty gameheader", Set("global", "gameheader", ""), Finding::kWarning, "config/cg.txt [global] gameheader",
     "every address contains it"},
    {"title unfit for a file name", Set("global", "title", "Stars/Moon: *1*"), Finding::kWarning,
     "config/cg.txt [global] title", "the desktop shortcut is named \"Stars_Moon_ _1_.lnk\""},
    {"title that would climb out of the desktop", Set("global", "title", "..\\Start Menu\\Programs\\Startup\\x"),
     Finding::kWarning, "config/cg.txt [global] title",
     "the desktop shortcut is named \"_Start Menu_Programs_Startup_x.lnk\""},
    {"title naming a device", Set("global", "title", "Con"), Finding::kWarning, "config/cg.txt [global] title",
     "the desktop shortcut is named \"_Con.lnk\""},
    {"firstUrl too short to count", Set("global", "firstUrl", "go"), Finding::kWarning,
     "config/cg.txt [global] firstUrl", "ignored"},
    {"empty close message", Set("global", "closeMsg", ""), Finding::kWarning, "config/cg.txt [global] closeMsg",
     "empty"},
    {"value longer than its field", Set("global", "closeMsg", std::string(70, 'x')), Finding::kWarning,
     "config/cg.txt [global] closeMsg", "the field holds 63"},
    {"trusted host that is no host name", Set("global", "trustedHosts", "s1.example.net, http://s2.example.net/"),
     Finding::kError, "config/cg.txt [global] trustedHosts", "\"http://s2.example.net/\" is not a host name"},
    {"trusted host written in another script", Set("global", "trustedHosts", "s1.example.net, \u4e2d\u56fd.example.net"),
     Finding::kError, "config/cg.txt [global] trustedHosts", "write an international name in its xn-- form"},
    {"trusted host that is a single label", Set("global", "trustedHosts", "s1.example.net, cn"), Finding::kError,
     "config/cg.txt [global] trustedHosts", "\"cn\" is a single label"},
    {"trusted host that is a public suffix", Set("global", "trustedHosts", "s1.example.net, Com.Cn"),
     Finding::kError, "config/cg.txt [global] trustedHosts", "\"com.cn\" is a public suffix"},
    {"trusted host that is a hosting service's suffix", Set("global", "trustedHosts", "github.io"),
     Finding::kError, "config/cg.txt [global] trustedHosts", "\"github.io\" is a public suffix"},
    {"trusted host under a wildcard rule", Set("global", "trustedHosts", "anything.ck"), Finding::kError,
     "config/cg.txt [global] trustedHosts", "\"anything.ck\" is a public suffix"},
    {"trusted host that is a suffix in another script", Set("global", "trustedHosts", "xn--55qx5d.cn"),
     Finding::kError, "config/cg.txt [global] trustedHosts", "is a public suffix"},
    {"trusted host above a hosting service's suffixes", Set("global", "trustedHosts", "amazonaws.com"),
     Finding::kError, "config/cg.txt [global] trustedHosts", "\"amazonaws.com\" has the public suffix"},
    {"trusted host above a wildcard rule", Set("global", "trustedHosts", "kawasaki.jp"), Finding::kError,
     "config/cg.txt [global] trustedHosts", "\"kawasaki.jp\" has the public suffix \"*.kawasaki.jp\""},
    {"link scheme written as an address", Set("global", "linkSchemes", "weixin, tencent://"), Finding::kError,
     "config/cg.txt [global] linkSchemes", "\"tencent://\" is not a scheme"},
    {"link scheme the program never takes from a page", Set("global", "linkSchemes", "tencent, file"),
     Finding::kWarning, "config/cg.txt [global] linkSchemes", "\"file\" opens local programs"},
    {"document mode out of range", Set("global", "documentMode", "12"), Finding::kError,
     "config/cg.txt [global] documentMode", "12 is no document mode"},
    {"no update server", Set("global", "server", ""), Finding::kNote, "config/cg.txt [global] server",
     "never looks for updates"},
    {"update path without a slash", Set("global", "versionUrl", "update/version.txt"), Finding::kWarning,
     "config/cg.txt [global] versionUrl", "starting with \"/\""},
    {"version without a minor number", Set("global", "version", "2"), Finding::kWarning,
     "config/cg.txt [global] version", "not \"major.minor\""},
    {"account interface not over HTTP", Set("global", "urlplatform", "ftp://127.0.0.1/api?sid="),
     Finding::kWarning, "config/cg.txt [global] urlplatform", "every lookup fails"},
    {"no signing key", Set("global", "sign", ""), Finding::kWarning, "config/cg.txt [global] sign",
     "cannot match the signed account requests"},
    // The launcher.
    {"no launcher background", [](DeploymentCopy& d) { d.Remove("config/main1.png"); }, Finding::kError,
     "config/main1.png", "missing"},
    {"no hover picture of a button", [](DeploymentCopy& d) { d.Remove("config/3_o.png"); }, Finding::kError,
     "config/3_o.png", "link3 is a button"},
    {"pressed picture of another size",
     [](DeploymentCopy& d) { fs::copy_file(d.Path("config/3_n.png"), d.Path("config/1_d.png"),
                                           fs::copy_options::overwrite_existing); },
     Finding::kWarning, "config/1_d.png", "the button keeps the normal picture's size"},
    {"button off the background", Set("link1", "x", "630"), Finding::kWarning, "config/cg.txt [link1] x",
     "does not lie inside config/main1.png (640x420)"},
    {"link button without an address", Set("link3", "url", ""), Finding::kWarning, "config/cg.txt [link3] url",
     "opens nothing"},
    {"link button of a scheme the program does not open", Set("link3", "url", "file:///C:/Windows/notepad.exe"),
     Finding::kWarning, "config/cg.txt [link3] url", "opens only http, https or a scheme listed in linkSchemes"},
    {"unknown element type", Set("link2", "type", "9"), Finding::kWarning, "config/cg.txt [link2] type",
     "makes no element"},
    {"web area without room", Set("link5", "height", "0"), Finding::kError, "config/cg.txt [link5] height",
     "no room"},
    {"no web area", Set("link5", "type", "0"), Finding::kError, "config/cg.txt", "the launcher has no login page"},
    // The game window.
    {"broken sprite sheet", [](DeploymentCopy& d) { d.Truncate("config/style.png", 200); }, Finding::kError,
     "config/style.png", "cannot be decoded"},
    {"no logo", [](DeploymentCopy& d) { d.Remove("config/logo.png"); }, Finding::kError, "config/logo.png", "logo"},
    {"button picture number out of range", Set("gamebutton1", "image", "21"), Finding::kError,
     "config/cg.txt [gamebutton1] image", "names no [gamePic%d]"},
    {"frame piece number out of range", Set("global", "edgeImage3", "0"), Finding::kError,
     "config/cg.txt [global] edgeImage3", "frame piece"},
    {"piece outside the sheet", Set("gamePic9", "y", "6000"), Finding::kError, "config/cg.txt [gamePic9] y",
     "inside config/style.png"},
    {"piece whose sum overflows", Set("gamePic9", "width", "2147483000"), Finding::kError,
     "config/cg.txt [gamePic9] width",
     "inside config/style.png"},
    {"button tip longer than its field", Set("gamebutton9", "tips", std::string(40, 't')),
     Finding::kWarning, "config/cg.txt [gamebutton9] tips", "the rest is cut"},
    {"button counted from the left", Set("gamebutton1", "x", "34"), Finding::kWarning,
     "config/cg.txt [gamebutton1] x", "count from the right edge"},
    {"button beyond the smallest window", Set("gamebutton1", "x", "-2000"), Finding::kWarning,
     "config/cg.txt [gamebutton1] x", "beyond the left edge of the smallest window"},
    {"server-list button counted from the right", Set("gamebutton13", "x", "-480"), Finding::kWarning,
     "config/cg.txt [gamebutton13] x", "counts from the left edge"},
    {"button below the title band", Set("gamebutton1", "y", "20"), Finding::kWarning,
     "config/cg.txt [gamebutton1] y", "out of the title band (32 high)"},
    {"shortcut on a button that binds none", Set("gamebutton9", "shortCut", "3"), Finding::kWarning,
     "config/cg.txt [gamebutton9] shortCut", "a button of type 12 binds no key"},
    {"shortcut number beyond F12", Set("gamebutton5", "shortCut", "13"), Finding::kWarning,
     "config/cg.txt [gamebutton5] shortCut", "binds no key"},
    {"unknown button type", Set("gamebutton10", "type", "40"), Finding::kWarning,
     "config/cg.txt [gamebutton10] type", "is no button type"},
    {"a second restore button", Set("gamebutton4", "type", "10"), Finding::kWarning,
     "config/cg.txt [gamebutton4] type", "only uses the first ([gamebutton3])"},
    {"no close button", Set("gamebutton1", "type", "2"), Finding::kWarning,
     "config/cg.txt [global] gameButtonCount", "cannot close the game window"},
    {"no server-list button", Set("gamebutton13", "type", "9"), Finding::kWarning,
     "config/cg.txt [global] gameButtonCount", "the account name"},
    {"menu of a type that binds nothing", Set("menu1", "type", "5"), Finding::kWarning,
     "config/cg.txt [menu1] type", "binds nothing"},
    {"menu shortcut beyond F12", Set("menu1", "shortCut", "13"), Finding::kWarning,
     "config/cg.txt [menu1] shortCut", "binds no key"},
    {"logo below the title band", Set("global", "logy", "20"), Finding::kWarning, "config/cg.txt [global] logy",
     "reaches out of the title band"},
    {"title without a width", Set("global", "titleWidth", "0"), Finding::kWarning,
     "config/cg.txt [global] titleWidth", "no title is shown"},
    {"cache clearing without a question", Set("global", "clearFlashMsg", ""), Finding::kWarning,
     "config/cg.txt [global] clearFlashMsg", "asks nothing"},
    // The server list panel.
    {"server count beyond what the program reads", Set("global", "serverCount", "1001"), Finding::kWarning,
     "config/cg.txt [global] serverCount", "only 1000 sections count"},
    {"negative server count", Set("global", "serverCount", "-2"), Finding::kWarning,
     "config/cg.txt [global] serverCount", "the server list is empty"},
    {"server count naming an absent section", Set("global", "serverCount", "3"), Finding::kWarning,
     "config/cg.txt [server3]", "absent"},
    {"server without a name", Set("server1", "name", ""), Finding::kWarning, "config/cg.txt [server1] name",
     "blank in the server list"},
    {"server without an address", Set("server2", "url", ""), Finding::kWarning, "config/cg.txt [server2] url",
     "opens no game page"},
    {"server address not over HTTP",
     Set("server2", "url", "ftp://127.0.0.1/game/play?skey=8&www.game.localhost/login"), Finding::kWarning,
     "config/cg.txt [server2] url", "not an http:// or https:// address"},
    {"server address without the login marker",
     Set("server1", "url", "http://127.0.0.1:18080/game/play?server=1&skey=7"), Finding::kWarning,
     "config/cg.txt [server1] url",
     "\".game.localhost/login\" (the login host, a build setting): the game window shows a page only once an "
     "address with it has completed, so after a switch to this server the page stays black and the refresh "
     "button disabled"},
    {"login marker without its subdomain dot",
     Set("server1", "url", "http://game.localhost/login?skey=7&x=1"), Finding::kWarning,
     "config/cg.txt [server1] url", "does not contain"},
    {"login marker in other letter case",
     Set("server1", "url", "http://127.0.0.1:18080/game/play?skey=7&from=http://www.Game.Localhost/Login"),
     Finding::kWarning, "config/cg.txt [server1] url", "does not contain"},
    {"servers without a server-list button", Set("gamebutton13", "type", "9"), Finding::kWarning,
     "config/cg.txt [global] serverCount", "2 servers, but no server-list button (type 13)"},
    {"log-out without a server-list button", Set("gamebutton13", "type", "9"), Finding::kWarning,
     "config/cg.txt [global] logoutUrl", "the panel with the log-out link never opens"},
    {"log-out address not over HTTP", Set("global", "logoutUrl", "C:\\Games\\login.html"), Finding::kWarning,
     "config/cg.txt [global] logoutUrl", "not an http:// or https:// address"},
    {"log-out address longer than a start address",
     Set("global", "logoutUrl", "http://x.test/" + std::string(241, 'p')), Finding::kWarning,
     "config/cg.txt [global] logoutUrl", "255 bytes: the restarted launcher takes at most 254"},
    {"log-out address with a blank", Set("global", "logoutUrl", "http://127.0.0.1:18080/login?who=a b"),
     Finding::kWarning, "config/cg.txt [global] logoutUrl", "splits or changes it"},
    {"log-out address ignored for firstUrl", Set("global", "firstUrl", "http://127.0.0.1:18080/game/play?skey=7&x"),
     Finding::kWarning, "config/cg.txt [global] logoutUrl", "log-out leads straight back into the game"},
    {"servers without a log-out address", Set("global", "logoutUrl", ""), Finding::kNote,
     "config/cg.txt [global] logoutUrl", "log-out link does nothing"},
};

class BrokenDeployments : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenDeployments, AreReportedByFileSectionAndKey) {
    DeploymentCopy deployment;
    GetParam().breakIt(deployment);
    std::vector<Finding> findings = deployment.Check();
    EXPECT_TRUE(Has(findings, GetParam().severity, GetParam().where, GetParam().message)) << Describe(findings);
    EXPECT_EQ(HasErrors(findings), GetParam().severity == Finding::kError) << Describe(findings);
}

INSTANTIATE_TEST_SUITE_P(, BrokenDeployments, testing::ValuesIn(kBroken), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

// What the program accepts quietly: no finding names these keys.
struct QuietCase {
    const char* name;
    std::function<void(DeploymentCopy&)> change;
    std::vector<const char*> keys;  // "section key" that must go unreported
};

void PrintTo(const QuietCase& c, std::ostream* out) { *out << c.name; }

const QuietCase kQuiet[] = {
    {"no server list at all",
     [](DeploymentCopy& d) {
         d.Set("global", "serverCount", "0");
         d.Set("global", "logoutUrl", "");
     },
     {"global serverCount", "global logoutUrl", "server1 name", "server1 url"}},
    {"an https address, a capital scheme and a longest start address",
     [](DeploymentCopy& d) {
         d.Set("server1", "url", "HTTPS://s1.example.net/play?skey=7&from=https://passport.game.localhost/login");
         d.Set("global", "logoutUrl", "Http://x.test/" + std::string(240, 'p'));
     },
     {"server1 url", "global logoutUrl"}},
    {"a count below the sections present", [](DeploymentCopy& d) { d.Set("global", "serverCount", "1"); },
     {"global serverCount", "server1 name", "server1 url", "server2 url"}},
};

class QuietDeployments : public testing::TestWithParam<QuietCase> {};

TEST_P(QuietDeployments, ReportNothingAtTheseKeys) {
    DeploymentCopy deployment;
    GetParam().change(deployment);
    std::vector<Finding> findings = deployment.Check();
    for (const char* key : GetParam().keys) {
        std::string spaced = key;
        std::string where = "config/cg.txt [" + spaced.substr(0, spaced.find(' ')) + "]" +
                            spaced.substr(spaced.find(' '));
        for (const Finding& f : findings) EXPECT_NE(f.where, where) << Describe(findings);
    }
}

INSTANTIATE_TEST_SUITE_P(, QuietDeployments, testing::ValuesIn(kQuiet), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

TEST(PackCheck, AServerListButtonThatIsNotMadeOpensNoPanel) {
    DeploymentCopy deployment;
    deployment.Set("gamebutton13", "image", "0");
    std::vector<Finding> findings = deployment.Check();
    EXPECT_TRUE(Has(findings, Finding::kWarning, "config/cg.txt [global] serverCount", "never opens"))
        << Describe(findings);
    EXPECT_TRUE(Has(findings, Finding::kWarning, "config/cg.txt [global] logoutUrl", "never opens"))
        << Describe(findings);
}

TEST(PackCheck, TrustedHostsAndADocumentModeInRangePass) {
    DeploymentCopy deployment;
    // An exception to a wildcard rule ("!www.ck") and a name under a public
    // suffix are hosts of their own.
    deployment.Set("global", "trustedHosts", "s1.example.net, Games.Example.org, www.ck, games.com.cn");
    deployment.Set("global", "documentMode", "11");
    deployment.Set("global", "linkSchemes", "tencent, weixin, ms-teams");
    std::vector<Finding> findings = deployment.Check();
    EXPECT_FALSE(HasErrors(findings)) << Describe(findings);
    for (const Finding& f : findings)
        EXPECT_TRUE(f.where != "config/cg.txt [global] trustedHosts" && f.where != "config/cg.txt [global] linkSchemes")
            << Describe(findings);
}

TEST(PackCheck, BaseExecutableMustCarryNothing) {
    auto check = [](const std::string& fixture) {
        std::vector<uint8_t> bytes = ReadBytes(FixturePath(fixture));
        return CheckBaseExecutable(bytes.data(), bytes.size());
    };
    EXPECT_TRUE(check("hello-i686.exe").empty());
    EXPECT_TRUE(check("hello-x86_64.exe").empty());
    for (const char* carrying : {"appended-i686.exe", "signed-x86_64.exe", "hello-x86_64-symbols.exe"}) {
        auto findings = check(carrying);
        ASSERT_EQ(findings.size(), 1u) << carrying;
        EXPECT_NE(findings[0].message.find("already carries"), std::string::npos) << carrying;
    }
    auto notExe = check("cert.pem");
    ASSERT_EQ(notExe.size(), 1u);
    EXPECT_EQ(notExe[0].message, "not a Windows executable");
}

// --- The command ---------------------------------------------------------------

class PackCommand : public testing::Test {
protected:
    int Run(const std::string& args) {
        std::string command = std::string(PACK_TOOL) + " " + args + " >" + Scratch("log") + " 2>&1";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Scratch(const std::string& name) const {
        return (fs::temp_directory_path() / ("pack-command-" + std::to_string(::getpid())) / name).string();
    }
    std::string Log() const {
        auto bytes = ReadBytes(Scratch("log"));
        return {bytes.begin(), bytes.end()};
    }
    std::vector<uint8_t> Member(const std::string& package, const std::string& name) const {
        std::vector<uint8_t> packed = ReadBytes(package);
        ArchiveSpan span = FindAppendedArchive(packed.data(), packed.size());
        ZipReader reader;
        EXPECT_TRUE(reader.Open(packed.data() + span.offset, span.length));
        return reader.Read(name).value_or(std::vector<uint8_t>{});
    }
    void SetUp() override { fs::create_directories(Scratch("")); }
    void TearDown() override { fs::remove_all(Scratch("")); }

    const std::string base_ = FixturePath("hello-i686.exe");
};

TEST_F(PackCommand, WritesAPackageTheProgramCanReadAndListsItsMembersWithSizes) {
    DeploymentCopy deployment;
    const std::string out = Scratch("packed.exe");
    ASSERT_EQ(Run(base_ + " " + deployment.Path() + " " + out), 0) << Log();
    std::vector<uint8_t> packed = ReadBytes(out);
    std::vector<uint8_t> base = ReadBytes(base_);
    ASSERT_GT(packed.size(), base.size());
    EXPECT_TRUE(std::equal(base.begin(), base.end(), packed.begin()));
    EXPECT_EQ(Member(out, "config/cg.txt"), ReadBytes(deployment.Path("config/cg.txt")));

    ASSERT_EQ(Run("--list " + out), 0);
    const std::string size = std::to_string(fs::file_size(deployment.Path("config/main1.png")));
    EXPECT_NE(Log().find(size + "  config/main1.png\n"), std::string::npos) << Log();
}

TEST_F(PackCommand, RefusesBrokenInputsAndWritesNothing) {
    DeploymentCopy deployment;
    deployment.Remove("config/main1.png");
    const std::string out = Scratch("packed.exe");
    EXPECT_EQ(Run(base_ + " " + deployment.Path() + " " + out), 1);
    EXPECT_NE(Log().find("error: config/main1.png: missing"), std::string::npos) << Log();
    EXPECT_FALSE(fs::exists(out));

    EXPECT_EQ(Run(FixturePath("appended-i686.exe") + " " + FixturePath("deployment") + " " + out), 1);
    EXPECT_NE(Log().find("already carries"), std::string::npos) << Log();
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(Run("--list " + base_), 1);
}

TEST_F(PackCommand, HelpPrintsTheUsageAndSucceedsWhereAWrongCallFails) {
    EXPECT_EQ(Run("--help"), 0);
    EXPECT_EQ(Log().rfind("usage: pack", 0), 0u) << Log();
    EXPECT_NE(Log().find("pack preview"), std::string::npos) << Log();
    EXPECT_EQ(Run(""), 2);
    EXPECT_EQ(Run("--help extra"), 2);
    EXPECT_EQ(Run("preview " + FixturePath("deployment") + " " + Scratch("p") + " --size 0x600"), 2);
    EXPECT_NE(Log().find("not <width>x<height>"), std::string::npos) << Log();
    EXPECT_FALSE(fs::exists(Scratch("p")));
}

// The sample saved by an editor as UTF-8, with and without the mark,
// packs to the very bytes of the GBK original, and pack says so.
TEST_F(PackCommand, TheSampleSavedAsUtf8PacksToTheSameBytes) {
    DeploymentCopy gbk;
    ASSERT_EQ(Run(base_ + " " + gbk.Path() + " " + Scratch("gbk.exe")), 0) << Log();
    EXPECT_EQ(Log().find("UTF-8"), std::string::npos) << Log();
    for (bool mark : {false, true}) {
        DeploymentCopy utf8;
        const std::string settings = utf8.Path("config/cg.txt");
        std::string convert = (mark ? "(printf '\\357\\273\\277'; " : "(") + std::string("iconv -f GBK -t UTF-8 ") +
                              gbk.Path("config/cg.txt") + ") >" + settings;
        ASSERT_EQ(std::system(convert.c_str()), 0);
        ASSERT_NE(ReadBytes(settings), ReadBytes(gbk.Path("config/cg.txt")));
        ASSERT_EQ(Run(base_ + " " + utf8.Path() + " " + Scratch("utf8.exe")), 0) << Log();
        EXPECT_NE(Log().find("note: config/cg.txt: saved as UTF-8: packed as GBK"), std::string::npos) << Log();
        EXPECT_EQ(ReadBytes(Scratch("utf8.exe")), ReadBytes(Scratch("gbk.exe"))) << "mark " << mark;
    }
}

TEST_F(PackCommand, RefusesASettingsTextItCannotReadNamingTheLine) {
    DeploymentCopy deployment;
    std::vector<uint8_t> text = ReadBytes(deployment.Path("config/cg.txt"));
    auto title = std::search(text.begin(), text.end(), std::begin("\ntitle="), std::end("\ntitle=") - 1);
    const std::string line = "line " + std::to_string(std::count(text.begin(), title, '\n') + 2);
    deployment.Replace("title=", "title=\xFF\xFE");  // neither GBK nor UTF-8
    const std::string out = Scratch("packed.exe");
    EXPECT_EQ(Run(base_ + " " + deployment.Path() + " " + out), 1);
    EXPECT_NE(Log().find("error: config/cg.txt " + line + ": is neither GBK nor UTF-8"), std::string::npos) << Log();
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(Run("validate " + deployment.Path()), 1);
    EXPECT_NE(Log().find(line), std::string::npos) << Log();
}

TEST_F(PackCommand, ValidatesFoldersAndPackagesWithoutWriting) {
    DeploymentCopy deployment;
    EXPECT_EQ(Run("validate " + deployment.Path()), 0) << Log();
    EXPECT_NE(Log().find("no errors"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("warning"), std::string::npos) << "the sample warns about nothing\n" << Log();
    EXPECT_EQ(Run(base_ + " " + deployment.Path() + " " + Scratch("packed.exe")), 0) << Log();
    EXPECT_EQ(Run("validate " + Scratch("packed.exe")), 0) << Log();

    deployment.Set("gamebutton1", "image", "0");
    EXPECT_EQ(Run("validate " + deployment.Path()), 1);
    EXPECT_NE(Log().find("error: config/cg.txt [gamebutton1] image"), std::string::npos) << Log();
    EXPECT_EQ(Run("validate " + base_), 1) << "no deployment behind the image";
}

TEST_F(PackCommand, PreviewWritesTheThreePicturesOfAGoodDeploymentOnly) {
    DeploymentCopy deployment;
    const std::string folder = Scratch("preview");
    ASSERT_EQ(Run("preview " + deployment.Path() + " " + folder + " --size 1280x720"), 0) << Log();
    for (const char* name : {"launcher.png", "game-maximised.png", "game-normal.png"}) {
        std::vector<uint8_t> png = ReadBytes(folder + "/" + name);
        ASSERT_GT(png.size(), 24u) << name;
        EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG") << name;
        auto big = [&](size_t at) { return png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]; };
        // The header chunk's width and height.
        bool launcher = std::string(name) == "launcher.png";
        EXPECT_EQ(big(16), launcher ? 640 : 1280) << name;
        EXPECT_EQ(big(20), launcher ? 420 : 720) << name;
    }
    fs::remove_all(folder);
    deployment.Remove("config/logo.png");
    EXPECT_EQ(Run("preview " + deployment.Path() + " " + folder), 1);
    EXPECT_NE(Log().find("no preview written"), std::string::npos) << Log();
    EXPECT_FALSE(fs::exists(folder));
}

// --- Publishing an update ----------------------------------------------------------

TEST_F(PackCommand, PublishWritesTheVersionFileAndTheExecutableWhereTheSettingsPointTheClients) {
    const std::string server = Scratch("server");
    ASSERT_EQ(Run("publish " + FixturePath("signed-x86_64.exe") + " " + server), 0) << Log();
    // The sample's versionUrl "/update/version.txt", exeUrl "/update/Launcher.exe", version 1.0.
    std::vector<uint8_t> version = ReadBytes(server + "/update/version.txt");
    EXPECT_EQ(std::string(version.begin(), version.end()), "1.0\r\n");
    EXPECT_EQ(ReadBytes(server + "/update/Launcher.exe"), ReadBytes(FixturePath("signed-x86_64.exe")));
}

TEST_F(PackCommand, PublishRefusesWhatNoClientCouldUpdateTo) {
    // A signed package of the sample with one setting changed.
    int made = 0;
    auto signedWith = [&](const std::string& key, const std::string& value) {
        DeploymentCopy deployment;
        deployment.Set("global", key, value);
        std::string name = std::to_string(++made);
        std::string unsignedPackage = Scratch(name + "-unsigned.exe"), signedPackage = Scratch(name + ".exe");
        EXPECT_EQ(Run(FixturePath("hello-x86_64.exe") + " " + deployment.Path() + " " + unsignedPackage), 0) << Log();
        std::string sign = "osslsigncode sign -certs " + FixturePath("cert.pem") + " -key " + FixturePath("key.pem") +
                           " -in " + unsignedPackage + " -out " + signedPackage + " >/dev/null 2>&1";
        EXPECT_EQ(std::system(sign.c_str()), 0);
        return signedPackage;
    };
    struct Case {
        std::string package;
        const char* says;
    } cases[] = {
        {FixturePath("appended-x86_64.exe"), "not signed"},
        {FixturePath("hello-x86_64.exe"), "not signed"},
        {signedWith("version", ""), "no version"},
        {signedWith("version", "beta"), "no version"},
        {signedWith("exeUrl", ""), "must both name a file"},
        {signedWith("versionUrl", "/update/"), "names no file"},
        {signedWith("exeUrl", "/../Launcher.exe"), "leaves the server's folder"},
    };
    for (const Case& c : cases) {
        const std::string server = Scratch("refused");
        EXPECT_EQ(Run("publish " + c.package + " " + server), 1) << c.package;
        EXPECT_NE(Log().find(c.says), std::string::npos) << c.package << ": " << Log();
        EXPECT_FALSE(fs::exists(server)) << c.package << ": nothing is written";
    }
}

}  // namespace
