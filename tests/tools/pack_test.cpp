// The deployer's packing tool: what its checks report, by file, section
// and key, and what the command does with packages, settings texts in
// either encoding, validation and previews.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <algorithm>
#include <set>

#include "config/pe_image.h"
#include "config/zip_reader.h"
#include "deployment_check.h"
#include "deployment_copy.h"
#include "pack_command.h"
#include "picture.h"
#include "preview_render.h"
#include "fixtures/test_files.h"
#include "game/game_layout.h"

namespace fs = std::filesystem;

namespace {

// --- Checks ------------------------------------------------------------------

// The sample is what deployers copy first: it passes without an error or a
// warning, so every finding a deployer sees on a copy is one of their own.
// Only notes remain, the choices it makes (the shortcut's file name).
TEST(PackCheck, TheSampleDeploymentPassesWithoutAWarning) {
    // An unmodified copy is checked, so this is the baseline for the tables below: a row there
    // changes one thing and may assume that the rest of the sample gives no warning or error.
    std::vector<Finding> findings = DeploymentCopy().Check();
    for (const Finding& f : findings) EXPECT_EQ(f.severity, Finding::kNote) << Describe(findings);
    // A note has to be present, not merely tolerated, so a check that reported nothing at all
    // would fail here. The settings text is in GBK while the title expected here is in this
    // source's own encoding, so the finding must carry the title converted.
    EXPECT_TRUE(Has(findings, Finding::kNote, "config/cg.txt [global] title",
                    "the desktop shortcut is named \"星辰传说.lnk\""))
        << Describe(findings);
}

// The sample's title buttons, as the program reads them.
std::vector<GameButtonItem> SampleButtons() {
    // The text is read straight from the fixture and goes through the two steps in the order the
    // reader needs: LoadData takes the bytes, where a result below 0 is a failure, and
    // ReadSettings then fills the buttons. The checks are EXPECT and not ASSERT because ASSERT
    // returns without a value, which a function returning a vector cannot do.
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
    // The result is an upper bound, not a measurement. Two Chinese characters followed by "ab"
    // give 12 + 12 + 8 + 8 = 40 pixels, although narrow Latin letters take fewer than 8. An empty
    // caption gives 0.
    int width = 0;
    for (size_t i = 0; i < gbk.size(); ++i) {
        // The cast matters: where plain char is signed, a lead byte such as 0xD6 is negative and
        // would not compare as 0x81 or more. A lead byte with nothing after it counts as one Latin
        // character, which keeps the loop inside the string.
        bool doubleByte = static_cast<unsigned char>(gbk[i]) >= 0x81 && i + 1 < gbk.size();
        width += doubleByte ? 12 : 8;
        // Steps over the second byte of the pair. In GBK that byte may lie in the ASCII range, so
        // it would otherwise be counted as a letter of its own and add 8 pixels.
        if (doubleByte) ++i;
    }
    return width;
}

// A button draws its caption centred into its picture less 2 pixels at
// each side, and cuts what does not fit.
TEST(SampleDeployment, EveryCaptionFitsItsButton) {
    // Counts the captions that were really compared, so that the test cannot pass because the loop
    // skipped every button.
    int captions = 0;
    for (const GameButtonItem& button : SampleButtons()) {
        // Buttons without a caption have nothing to cut, and a button of width 0 gives no box to
        // measure against.
        if (!button.title[0] || button.width == 0) continue;
        ++captions;
        // The 4 is the 2 pixels lost at each side. On a button 46 pixels wide three Chinese
        // characters fit, 36 + 4 = 40, and four do not, 48 + 4 = 52.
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
    // Counted so that the colour check below cannot be skipped unnoticed: if the sample lost its
    // refresh button, or gained a second one, the final comparison with 1 would fail.
    int refreshButtons = 0;
    for (const GameButtonItem& button : SampleButtons()) {
        if (button.type != kRefreshButtonType) continue;
        ++refreshButtons;
        // The colour is one decimal number in the settings, with red in the lowest byte, then
        // green, then blue, as in a Windows COLORREF. For example 255 is pure red, and 16711680
        // (0xFF0000) is pure blue, not red.
        const int red = button.color & 0xFF, green = (button.color >> 8) & 0xFF, blue = (button.color >> 16) & 0xFF;
        // Far from white and from every grey: a colour, not a shade.
        EXPECT_GE(std::max({red, green, blue}) - std::min({red, green, blue}), 64) << "caption colour " << button.color;
    }
    EXPECT_EQ(refreshButtons, 1);
}

// One row of the table below: a single change to the sample and the finding it must lead to. The
// test reads the severity twice, once for the finding itself and once to decide whether the whole
// check has to count as failed.
struct BrokenCase {
    // Also becomes the test's name, with each character other than a letter or digit turned into
    // an underscore. Two names that differ only in punctuation would therefore collide, and
    // GoogleTest demands unique names within a suite.
    const char* name;
    // Takes either the result of Set, for a change of one key, or a lambda written in the row, for
    // removed files, replaced text and changes of several keys at once.
    std::function<void(DeploymentCopy&)> breakIt;
    Finding::Severity severity;
    // The place as the finding words it: the member's path, then the section in brackets and the
    // key where there are any, as in "config/cg.txt [global] port". A fault of a whole section
    // stops after the brackets, and a missing member is its path alone.
    const char* where;
    const char* message;  // part of the message
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of BrokenCase. Without it a failing row would be printed as the raw bytes of the struct, which
// say nothing about the case.
void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }

// Returns a change to be applied later instead of applying it. The capture is by copy because the
// closure is stored in a table that outlives this call. For section and key only the pointers are
// copied, so they must point to text that lives as long, such as string literals; value is copied
// whole.
auto Set(const char* section, const char* key, std::string value) {
    return [=](DeploymentCopy& d) { d.Set(section, key, value); };
}

// A row's severity must be the gravest that its change causes anywhere. A warning or note row
// fails if the change also produces an error elsewhere, and an error row may bring any number of
// further findings. This is why some rows change a second setting: it keeps a side effect out of
// the result.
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
    {"empty gameheader", Set("global", "gameheader", ""), Finding::kError, "config/cg.txt [global] gameheader",
     "empty: every address contains it, about:blank too: the launcher ends at its own first page"},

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
    // In GBK, as the rest of the sample: "zhong guo".example.net.
    {"trusted host written in another script",
     Set("global", "trustedHosts", "s1.example.net, \xD6\xD0\xB9\xFA.example.net"),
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
    {"login host that is no host name", Set("global", "loginHost", "http://passport.example.net/"),
     Finding::kError, "config/cg.txt [global] loginHost",
     "\"http://passport.example.net/\" is not one host name (letters, digits, hyphens and dots): the program takes "
     "the build setting \"game.localhost\" instead"},
    {"login host that is a single label", Set("global", "loginHost", "passport"), Finding::kError,
     "config/cg.txt [global] loginHost", "\"passport\" is a single label"},
    {"login host that is a public suffix", Set("global", "loginHost", "com.cn"), Finding::kError,
     "config/cg.txt [global] loginHost", "\"com.cn\" is a public suffix"},
    {"a login host of the deployment's own", Set("global", "loginHost", " Passport.Example.NET "), Finding::kNote,
     "config/cg.txt [global] loginHost",
     "the login host is \"passport.example.net\", not the build setting \"game.localhost\""},
    {"servers without the deployment's login host", Set("global", "loginHost", "passport.example.net"),
     Finding::kWarning, "config/cg.txt [server1] url", "does not contain \".passport.example.net/login\""},
    {"document mode out of range", Set("global", "documentMode", "12"), Finding::kError,
     "config/cg.txt [global] documentMode", "12 is no document mode"},
    {"no update server", Set("global", "server", ""), Finding::kNote, "config/cg.txt [global] server",
     "never looks for updates"},
    // The update settings: errors where no client could ever update.
    {"update path without a slash", Set("global", "versionUrl", "update/version.txt"), Finding::kError,
     "config/cg.txt [global] versionUrl", "does not start with \"/\""},
    {"update path with a query", Set("global", "exeUrl", "/update/Launcher.exe?v=2"), Finding::kError,
     "config/cg.txt [global] exeUrl", "holds a query"},
    {"one path for both update files", Set("global", "exeUrl", "/update/version.txt"), Finding::kError,
     "config/cg.txt [global] exeUrl", "the same path as versionUrl"},
    {"an executable path named by no plain file name", Set("global", "exeUrl", "/update/.exe"), Finding::kError,
     "config/cg.txt [global] exeUrl", "the file name \".exe\" is not a plain name"},
    {"a version path named in another script", Set("global", "versionUrl", "/update/v\xC3\xA4.txt"),
     Finding::kError, "config/cg.txt [global] versionUrl", "is not a plain name"},
    {"an update path out of the server's folder", Set("global", "versionUrl", "/update/../../version.txt"),
     Finding::kError, "config/cg.txt [global] versionUrl", "leaves the server's folder (\"..\")"},
    {"two update paths naming one file", Set("global", "exeUrl", "/update//./Version.txt"), Finding::kError,
     "config/cg.txt [global] exeUrl", "names the same file as versionUrl \"/update/version.txt\" on the server"},
    {"an update path a file name cannot hold", Set("global", "exeUrl", "/up|date/Launcher.exe"), Finding::kError,
     "config/cg.txt [global] exeUrl", "holds \"|\": no file name on the player's machine"},
    {"an update path with a backslash", Set("global", "exeUrl", "/update\\Launcher.exe"), Finding::kError,
     "config/cg.txt [global] exeUrl", "holds \"\\\""},
    {"update server with a port", Set("global", "server", "127.0.0.1:18080"), Finding::kError,
     "config/cg.txt [global] server", "would ask for 127.0.0.1:18080:18080"},
    {"update server over https", Set("global", "server", "https://127.0.0.1"), Finding::kError,
     "config/cg.txt [global] server", "names the scheme \"https://\""},
    {"version without a minor number", Set("global", "version", "2"), Finding::kWarning,
     "config/cg.txt [global] version", "\"2\" is not two numbers joined by a dot: clients read it as 2.0"},
    {"version with three parts", Set("global", "version", "1.2.3"), Finding::kWarning,
     "config/cg.txt [global] version", "has 3 parts"},
    {"version with a leading zero", Set("global", "version", "1.05"), Finding::kWarning,
     "config/cg.txt [global] version", "they read 1.5, older than 1.10"},
    {"a firstUrl deployment", Set("global", "firstUrl", "http://127.0.0.1:18080/game/play?skey=7&x"),
     Finding::kNote, "config/cg.txt [global] firstUrl", "staged and handed over at the next start"},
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
    {"game window link button of a scheme it does not open", Set("gamebutton10", "url", "_blank"),
     Finding::kWarning, "config/cg.txt [gamebutton10] url", "opens only http, https or a scheme listed in linkSchemes"},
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
    {"no close button",
     [](DeploymentCopy& d) {
         // Two buttons change together. Turning only [gamebutton1] into another type would leave
         // the GM chat window without its close button, which is an error (see the next row),
         // while this row expects a warning and no error at all.
         d.Set("gamebutton1", "type", "2");
         d.Set("gamebutton12", "type", "2");  // no GM chat window, whose close button is the first
     },
     Finding::kWarning, "config/cg.txt [global] gameButtonCount", "cannot close the game window"},
    {"GM chat window without a close button", Set("gamebutton1", "type", "7"), Finding::kError,
     "config/cg.txt [gamebutton1] type",
     "7: the GM chat window (opened by [gamebutton12]) makes its close button from the first [gamebutton%d], and "
     "only a close button (type 5) hides the window"},
    {"server list without an 18th piece",
     [](DeploymentCopy& d) {
         // A count of 17 puts [gamePic18] out of reach. Buttons 8 and 13 are given pictures 15 and
         // 16, numbers that still lie within the count, so the error can only come from the server
         // list's switch button, which takes piece 18 whatever its own settings say.
         d.Set("global", "picCount", "17");
         d.Set("gamebutton8", "image", "15");
         d.Set("gamebutton13", "image", "16");
     },
     Finding::kError,
     "config/cg.txt [global] picCount", "the server list's switch button always takes the pictures of [gamePic18]"},
    {"server list's piece outside the sheet", Set("gamePic18", "y", "6000"), Finding::kError,
     "config/cg.txt [gamePic18] y", "the server list's switch button takes them"},
    {"a menu on a button's function key", Set("menu1", "shortCut", "8"), Finding::kWarning,
     "config/cg.txt [menu1] shortCut", "F8 is bound by [gamebutton6], [menu1]: it does only what [menu1] does"},
    {"gameheader in the login page's address", Set("global", "gameheader", "18080/log"), Finding::kError,
     "config/cg.txt [link5] url",
     "the web area's login page \"http://127.0.0.1:18080/login\" contains gameheader \"18080/log\": the launcher "
     "ends at its own first page"},
    {"gameheader in the login page's address as the browser gives it",
     [](DeploymentCopy& d) {
         d.Set("link5", "url", "HTTP://Login.Example.TEST");
         d.Set("global", "gameheader", "example.test/");
     },
     Finding::kError, "config/cg.txt [link5] url",
     "the web area's login page \"HTTP://Login.Example.TEST\" (the browser gives it as "
     "\"http://login.example.test/\") contains gameheader \"example.test/\": the launcher ends at its own first page"},
    {"gameheader in the log-out address as the browser gives it",
     [](DeploymentCopy& d) {
         d.Set("global", "logoutUrl", "http://Out.Example.TEST:80?bye=1");
         d.Set("global", "gameheader", "out.example.test/?bye");
     },
     Finding::kError, "config/cg.txt [global] logoutUrl",
     "\"http://Out.Example.TEST:80?bye=1\" (the browser gives it as \"http://out.example.test/?bye=1\") contains "
     "gameheader \"out.example.test/?bye\": after a log-out"},
    {"gameheader part of about:blank", Set("global", "gameheader", "blank"), Finding::kError,
     "config/cg.txt [global] gameheader", "is part of \"about:blank\""},
    {"gameheader in the log-out address", Set("global", "logoutUrl", "http://127.0.0.1:18080/game/play?out=1"),
     Finding::kError, "config/cg.txt [global] logoutUrl", "contains gameheader \"/game/play\": after a log-out"},
    // Settings the program never reads.
    {"a mistyped key", Set("global", "titel", "x"), Finding::kWarning, "config/cg.txt [global] titel",
     "`titel`: unknown key; did you mean `title`?"},
    {"a shortened key", Set("global", "serverCnt", "2"), Finding::kWarning, "config/cg.txt [global] serverCnt",
     "did you mean `serverCount`?"},
    {"a key without its plural", Set("global", "trustedHost", "s1.example.net"), Finding::kWarning,
     "config/cg.txt [global] trustedHost", "did you mean `trustedHosts`?"},
    {"an unknown key far from any", Set("link1", "colour", "5"), Finding::kWarning, "config/cg.txt [link1] colour",
     "unknown key: the program never reads it in [link1]"},
    {"a key in a section that does not take it", Set("server2", "documentMode", "9"), Finding::kWarning,
     "config/cg.txt [server2] documentMode", "is a key of [global]: [server2] does not take it"},
    {"keys before [global]", [](DeploymentCopy& d) { d.Replace("[global]\r\n", "version=2.0\r\n[global]\r\n"); },
     Finding::kWarning, "config/cg.txt", "\"version\" lies before any section head: the program never reads it"},
    {"a section given twice", [](DeploymentCopy& d) { d.Replace("[server1]", "[link1]\r\ntype=1\r\n\r\n[server1]"); },
     Finding::kWarning, "config/cg.txt [link1]", "given a second time (first at line"},
    {"a key of a section given twice", [](DeploymentCopy& d) { d.Replace("[server1]", "[Link1]\r\ntype=1\r\n\r\n[server1]"); },
     Finding::kWarning, "config/cg.txt [Link1] type", "this later value, \"1\", is the one the program reads"},
    {"a key given twice", [](DeploymentCopy& d) { d.Replace("linkCount=7", "linkCount=7\r\nlinkCount=6"); },
     Finding::kWarning, "config/cg.txt [global] linkCount", "this later value, \"6\", is the one the program reads"},
    {"a section beyond its count", Set("global", "menuCount", "1"), Finding::kWarning, "config/cg.txt [menu2]",
     "beyond menuCount (1): the program never reads it"},
    {"a mistyped section", [](DeploymentCopy& d) { d.Replace("[server1]", "[gloabl]\r\nx=1\r\n\r\n[server1]"); },
     Finding::kWarning, "config/cg.txt [gloabl]", "unknown section: the program never reads it; did you mean [global]?"},
    {"a numbered section mistyped", [](DeploymentCopy& d) { d.Replace("[link7]", "[lnk7]"); }, Finding::kWarning,
     "config/cg.txt [lnk7]", "did you mean [link7]?"},
    {"a numbered section counted from 0", [](DeploymentCopy& d) { d.Replace("[link7]", "[link07]"); },
     Finding::kWarning, "config/cg.txt [link07]", "it asks for [link1], [link2] and on, numbers without leading zeros"},
    {"no [global] head", [](DeploymentCopy& d) { d.Replace("[global]\r\n", ""); }, Finding::kError, "config/cg.txt",
     "no [global] section: the program reads none of its keys and ends without a window; start the text with a "
     "line \"[global]\""},
    {"a mistyped [global] head", [](DeploymentCopy& d) { d.Replace("[global]\r\n", "[gloabl]\r\n"); },
     Finding::kError, "config/cg.txt [gloabl]",
     "no [global] section: the program reads none of its keys and ends without a window; [gloabl] is nearest: "
     "name it [global]"},
    {"[global] head with a letter too many", [](DeploymentCopy& d) { d.Replace("[global]\r\n", "[Globals]\r\n"); },
     Finding::kError, "config/cg.txt [Globals]", "[Globals] is nearest: name it [global]"},
    // Members the program asks for by another name.
    {"a picture in other letters' case",
     [](DeploymentCopy& d) { fs::rename(d.Path("config/main1.png"), d.Path("config/Main1.png")); }, Finding::kError,
     "config/main1.png",
     "missing (the launcher background): there is \"config/Main1.png\", but the program asks for "
     "\"config/main1.png\" exactly (letter case counts"},
    {"a settings text in other letters' case",
     [](DeploymentCopy& d) { fs::rename(d.Path("config/cg.txt"), d.Path("config/CG.txt")); }, Finding::kError,
     "config/cg.txt", "there is \"config/CG.txt\""},
    {"a picture outside its folder",
     [](DeploymentCopy& d) { fs::rename(d.Path("config/logo.png"), d.Path("logo.png")); }, Finding::kError,
     "config/logo.png", "there is \"logo.png\", but the program asks for \"config/logo.png\" exactly: move it there"},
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
     "\".game.localhost/login\" (the login host: loginHost, or the build setting): the game window shows a page only once an "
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

// Runs once for each row of kBroken, each time on its own DeploymentCopy, so rows cannot influence
// one another and their order has no meaning.
TEST_P(BrokenDeployments, AreReportedByFileSectionAndKey) {
    DeploymentCopy deployment;
    // The change must come before Check, which reports on the deployment as it stands at the time
    // of the call.
    GetParam().breakIt(deployment);
    std::vector<Finding> findings = deployment.Check();
    // Asks for one finding that agrees in severity, place and message together. Other findings are
    // allowed, because one change can have several consequences; on failure the complete list is
    // printed to show what came instead.
    EXPECT_TRUE(Has(findings, GetParam().severity, GetParam().where, GetParam().message)) << Describe(findings);
    // Compared in both directions. An error row has to make the whole check fail, and a warning or
    // note row must leave it without errors, since a warning alone does not stop a deployer from
    // packing.
    EXPECT_EQ(HasErrors(findings), GetParam().severity == Finding::kError) << Describe(findings);
}

// The prefix is left empty, so the tests are called
// BrokenDeployments.AreReportedByFileSectionAndKey/ followed by the row's name. Without this
// function GoogleTest would number the rows, and a new row in the middle would shift the names
// after it.
INSTANTIATE_TEST_SUITE_P(, BrokenDeployments, testing::ValuesIn(kBroken), [](const auto& info) {
    std::string name = info.param.name;
    // Parameter names may hold only letters, digits and underscores. "no port" becomes "no_port",
    // and "link scheme written as an address" becomes "link_scheme_written_as_an_address". The
    // cast keeps isalnum within the range it is defined for should a name hold a byte above 127.
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

// The update settings' rules are shared with publish; in validate their
// findings carry the line of their key, as every other finding does.
TEST(UpdateSettingFindings, CarryTheLineOfTheirKey) {
    DeploymentCopy deployment;
    // Two independent faults, a port inside the host and a path without its leading slash, so that
    // two findings of the shared rules have to carry two different lines.
    deployment.Set("global", "server", "127.0.0.1:18080");
    deployment.Set("global", "exeUrl", "update/Launcher.exe");
    std::vector<uint8_t> text = ReadBytes(deployment.Path("config/cg.txt"));
    // Gives the number, counted from 1, of the first line that begins with start, or 0 when there
    // is none. Sections are not looked at, so it suits keys whose first appearance at the start of
    // a line is the one in [global].
    auto lineOf = [&](const std::string& start) {
        int line = 1;
        for (size_t at = 0; at < text.size(); ++line) {
            // The index of the line's newline, or the size of the text when the last line has
            // none. In that case the step to end + 1 goes past the size and ends the loop.
            size_t end = std::find(text.begin() + std::ptrdiff_t(at), text.end(), '\n') - text.begin();
            // rfind with position 0 can match only at the very start, which makes it a test for a
            // prefix. A line such as "serverCount=2" is not taken for "server=", because the "="
            // is part of what is looked for.
            if (std::string(text.begin() + std::ptrdiff_t(at), text.begin() + std::ptrdiff_t(end)).rfind(start, 0) == 0)
                return line;
            at = end + 1;
        }
        return 0;
    };
    std::vector<Finding> findings = deployment.Check();
    for (const char* key : {"server", "exeUrl"}) {
        const int expected = lineOf(std::string(key) + "=");
        // A 0 here would mean that the key is not in the text at all, and comparing a finding's
        // line with 0 would then tell nothing about the rule under test.
        ASSERT_GT(expected, 0) << key;
        // The severity is part of the search because the same key may also have a note or a
        // warning, and the line to be compared is that of the error.
        auto found = std::find_if(findings.begin(), findings.end(), [&](const Finding& f) {
            return f.severity == Finding::kError && f.where == "config/cg.txt [global] " + std::string(key);
        });
        // Has to be an ASSERT: the next line reads through the iterator, which must not happen at
        // the end of the list.
        ASSERT_NE(found, findings.end()) << key << "\n" << Describe(findings);
        EXPECT_EQ(found->line, expected) << key << "\n" << Describe(findings);
    }
}

// Section names ignore letter case, as the reader does.
TEST(PackCheck, TakesTheGlobalHeadInAnyLetterCase) {
    // The counterpart of the rows in kBroken where the head is missing or mistyped and the check
    // ends in an error. Here only the letter case differs, so no error may appear.
    for (const char* head : {"[Global]\r\n", "[GLOBAL]\r\n"}) {
        DeploymentCopy deployment;
        deployment.Replace("[global]\r\n", head);
        std::vector<Finding> findings = deployment.Check();
        // Only errors are ruled out. A regression that lost the section would show up as the "no
        // [global] section" error.
        EXPECT_FALSE(HasErrors(findings)) << head << Describe(findings);
    }
}

// What the program accepts quietly: no finding names these keys.
struct QuietCase {
    // Becomes the test's name in the same way as in BrokenCase, so it too must stay unique once
    // its punctuation has turned into underscores.
    const char* name;
    std::function<void(DeploymentCopy&)> change;
    std::vector<const char*> keys;  // "section key" that must go unreported
};

void PrintTo(const QuietCase& c, std::ostream* out) { *out << c.name; }

// The counterpart of kBroken: settings that look close to a fault but are accepted. A row speaks
// only for the keys it lists, and its change may well cause findings at other places. Rows that
// sit on a limit pair with a row of kBroken just beyond it.
const QuietCase kQuiet[] = {
    {"an update server written with its scheme in capitals, or at an IPv6 address",
     [](DeploymentCopy& d) { d.Set("global", "server", "HTTP://[::1]"); }, {"global server"}},
    {"no server list at all",
     [](DeploymentCopy& d) {
         // Both settings change together. An empty logoutUrl gives a note as long as there are
         // servers, as the last row of kBroken shows; with a count of 0 there is no server list
         // from which to log out, and the note has to disappear as well.
         d.Set("global", "serverCount", "0");
         d.Set("global", "logoutUrl", "");
     },
     {"global serverCount", "global logoutUrl", "server1 name", "server1 url"}},
    {"an https address, a capital scheme and a longest start address",
     [](DeploymentCopy& d) {
         // Tests two things at once: the scheme is recognised in capitals, and the login marker
         // ".game.localhost/login" is found although it stands in the query and not in the host.
         // The marker itself is kept in small letters, because it is compared with regard to case.
         d.Set("server1", "url", "HTTPS://s1.example.net/play?skey=7&from=https://passport.game.localhost/login");
         d.Set("global", "logoutUrl", "Http://x.test/" + std::string(240, 'p'));
     },
     {"server1 url", "global logoutUrl"}},
    {"an empty gameheader where no launcher runs",
     [](DeploymentCopy& d) {
         // In kBroken an empty gameheader alone is an error, because the launcher would end at its
         // own first page. With firstUrl set, the launcher's page is not shown, so that
         // consequence falls away and the key must go unreported.
         d.Set("global", "gameheader", "");
         d.Set("global", "firstUrl", "http://127.0.0.1:18080/game/play");
     },
     {"global gameheader"}},
    {"a login page whose path differs from gameheader in letter case only",
     [](DeploymentCopy& d) {
         // The sample's gameheader is "/game/play". The browser lowers only the scheme and the
         // host of an address and keeps the path as written, so "/Game/Play" does not contain it
         // and the launcher stays open. The log-out address below makes the same point with
         // "/GAME/PLAY".
         d.Set("link5", "url", "http://127.0.0.1:18080/Game/Play/login");
         d.Set("global", "logoutUrl", "HTTP://127.0.0.1:18080/GAME/PLAY?out=1");
     },
     {"link5 url", "global logoutUrl"}},
    {"a count below the sections present", [](DeploymentCopy& d) { d.Set("global", "serverCount", "1"); },
     {"global serverCount", "server1 name", "server1 url", "server2 url"}},
};

class QuietDeployments : public testing::TestWithParam<QuietCase> {};

// Builds the place of each listed key in the form findings use and demands that no finding stands
// there. Findings at other keys are left alone, since a row promises nothing about them.
TEST_P(QuietDeployments, ReportNothingAtTheseKeys) {
    DeploymentCopy deployment;
    GetParam().change(deployment);
    std::vector<Finding> findings = deployment.Check();
    for (const char* key : GetParam().keys) {
        std::string spaced = key;
        // The key is split at its blank, and the blank stays with the second half: "global server"
        // becomes "config/cg.txt [global] server". An entry must therefore hold the section
        // without brackets, one blank and the key.
        std::string where = "config/cg.txt [" + spaced.substr(0, spaced.find(' ')) + "]" +
                            spaced.substr(spaced.find(' '));
        // The severity is not looked at, so even a note breaks the rule. The comparison is for
        // equality, which means that a finding about the section as a whole, without the key, does
        // not count.
        for (const Finding& f : findings) EXPECT_NE(f.where, where) << Describe(findings);
    }
}

// Names the rows as BrokenDeployments does. The two suites may share a row name, because
// uniqueness is only required within one suite.
INSTANTIATE_TEST_SUITE_P(, QuietDeployments, testing::ValuesIn(kQuiet), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

// A finding at a key names the line that sets it: the later of two, whose
// value the program reads, and the first head of a section given twice.
TEST(PackCheck, FindingsNameTheLineThatSetsTheirKey) {
    DeploymentCopy deployment;
    deployment.Set("global", "titleColor", "0xFFFFFF");
    deployment.Set("global", "titel", "x");  // the line below "[global]", the 4th
    // The key now stands twice, first with a good value and then with 0. Since the program reads
    // the later one, the finding about the height must name the added line and not the original
    // one just above it.
    deployment.Replace("minGameHeight=600", "minGameHeight=600\r\nminGameHeight=0");
    // Makes [link7] a web area beside [link5]. This finding concerns the section as a whole, so it
    // has to name the line of the section's head.
    deployment.Set("link7", "type", "4");
    // A width and height above 0 keep the second web area clear of the finding for a web area
    // without room, so it is reported for being the second one.
    deployment.Set("link7", "width", "10");
    deployment.Set("link7", "height", "10");
    // Read only after all the changes, so that the line numbers worked out below are those of the
    // text that Check sees. Each inserted line moves the ones after it.
    std::vector<uint8_t> bytes = ReadBytes(deployment.Path("config/cg.txt"));
    const std::string text(bytes.begin(), bytes.end());
    // Counts the newlines in front of the first place where the text occurs and adds 1. Unlike a
    // search by line start, this also matches in the middle of a line, so the text looked for must
    // be present and distinct: "minGameHeight=0" passes over the earlier "minGameHeight=600".
    auto lineOf = [&](const std::string& line) {
        return std::to_string(std::count(text.begin(), text.begin() + std::ptrdiff_t(text.find(line)), '\n') + 1);
    };
    // Collected as ready text, place and line number together, so that one lookup tests both. A
    // finding with the right key but the wrong line is simply not in the set.
    std::set<std::string> located;
    std::vector<Finding> findings = deployment.Check();
    for (const Finding& f : findings) located.insert(Located(f));
    // Only the first line number is written out, which ties the test to the sample's opening
    // lines; the others are worked out from the text and survive changes to the sample.
    const std::string expected[] = {
        "config/cg.txt line 5 [global] titel",
        "config/cg.txt line " + lineOf("titleColor=0x") + " [global] titleColor",
        "config/cg.txt line " + lineOf("minGameHeight=0") + " [global] minGameHeight",
        "config/cg.txt line " + lineOf("[link7]") + " [link7]",  // a second web area
    };
    // Looks for the expected places only. The changes above cause further findings, for instance
    // about the key given twice, and these do not disturb the test.
    for (const std::string& where : expected) EXPECT_TRUE(located.count(where)) << where << "\n" << Describe(findings);
}

// One mistake, one finding: what follows from it is not told again at
// every button or section.
TEST(PackCheck, FoldsTheFindingsThatFollowFromOneCause) {
    // In contrast to kBroken, each case here lists the complete result: a warning or error more
    // than expected fails as well, since the point is that follow-on findings are left out. In the
    // last case 5000 is cut to 1000; the sample has two servers, so [server3] to [server1000] are
    // absent, 998 sections folded into one finding.
    struct Case {
        const char* key;
        const char* value;
        std::vector<std::string> expected;  // "where|part of the message", every warning and error
    } cases[] = {
        {"minGameWidth", "0", {"config/cg.txt [global] minGameWidth|without a width"}},
        {"edgeImage2", "0", {"config/cg.txt [global] edgeImage2|would lack a frame piece"}},
        {"serverCount", "5000",
         {"config/cg.txt [global] serverCount|only 1000 sections count",
          "config/cg.txt [server3]|absent, and so are the sections up to [server1000] (998 in all)"}},
    };
    for (const Case& c : cases) {
        DeploymentCopy deployment;
        deployment.Set("global", c.key, c.value);
        std::vector<Finding> findings = deployment.Check();
        // Holds pointers into findings instead of copies. They stay valid because the vector is
        // not changed again before the end of the loop's turn.
        std::vector<const Finding*> told;
        for (const Finding& f : findings)
            if (f.severity != Finding::kNote) told.push_back(&f);
        // Has to be an ASSERT: the loop below uses the same index for both lists and would run
        // past the shorter one if the counts differed.
        ASSERT_EQ(told.size(), c.expected.size()) << c.key << "\n" << Describe(findings);
        // Compares position by position, so the expected entries must be listed in the order in
        // which the check reports them.
        for (size_t i = 0; i < told.size(); ++i) {
            // The part before the first "|" must equal the finding's place, and the part after it
            // need only occur in the message. Places hold no "|", so the first one is the
            // separator.
            const std::string& e = c.expected[i];
            EXPECT_EQ(told[i]->where, e.substr(0, e.find('|'))) << c.key;
            EXPECT_NE(told[i]->message.find(e.substr(e.find('|') + 1)), std::string::npos) << told[i]->message;
        }
    }
}

// The login host: the deployment's own when it names one host, the build
// setting otherwise.
TEST(Settings, TheLoginHostIsTheDeploymentsOwnOrTheBuildSetting) {
    // Pairs of a line added to [global] and the host that must come out. Blanks around a host are
    // dropped and its letters lowered, while a missing or empty value, an address, a list of two
    // hosts and a single label such as "localhost" all fall back to the build setting.
    const std::pair<const char*, const char*> cases[] = {
        {"", "game.localhost"},
        {"loginHost= Passport.Example.NET \r\n", "passport.example.net"},
        {"loginHost=\r\n", "game.localhost"},
        {"loginHost=http://passport.example.net/\r\n", "game.localhost"},
        {"loginHost=a.example.net, b.example.net\r\n", "game.localhost"},
        {"loginHost=localhost\r\n", "game.localhost"},
    };
    for (const auto& [line, host] : cases) {
        // The shortest settings text that suits the test. It keeps linkCount=1 because a
        // deployment needs at least one link, and the line under test goes last, where it still
        // belongs to [global].
        const std::string text = std::string("[global]\r\nlinkCount=1\r\n") + line;
        // A new object for each pair, so that a host read in an earlier turn cannot pass for the
        // result of a line that should have fallen back.
        CClientConfig config;
        ASSERT_GE(config.LoadData(text.data(), text.size()), 0);
        ASSERT_TRUE(config.ReadSettings());
        EXPECT_EQ(config.Settings().loginHost, host) << line;
    }
}

// Another tool's archive with Windows separators in its names: the program
// finds none of them, and pack says which name it looks for.
TEST(PackCheck, NamesBackslashMembersForWhatTheyAre) {
    // The archive is put together in memory, because the names must hold a backslash exactly as
    // another tool would have stored them, which the folder of a deployment copy would not give.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> members;
    for (const char* name : {"config/cg.txt", "config/main1.png"}) {
        std::string windowsName = name;
        // "config" has six letters, so index 6 is the "/" in both names. A name from another
        // folder would need another index.
        windowsName[6] = '\\';
        members.push_back({windowsName, ReadBytes(FixturePath(std::string("deployment/") + name))});
    }
    std::vector<uint8_t> archive = ZipMembers(members);
    // Goes to the archive check directly instead of through DeploymentCopy. The expected message
    // must show the name that was found, the name that was asked for and what the player would
    // see.
    std::vector<Finding> findings = CheckArchive(Shared(archive), archive.size());
    EXPECT_TRUE(Has(findings, Finding::kError, "config/cg.txt",
                    "missing (the settings text): there is \"config\\cg.txt\", but the program asks for "
                    "\"config/cg.txt\" exactly (with \"/\" between the folder and the file); the client would show "
                    "\"读取ini文件失败\""))
        << Describe(findings);
}

TEST(PackCheck, AServerListButtonThatIsNotMadeOpensNoPanel) {
    DeploymentCopy deployment;
    // The button keeps its type 13 but has no picture to be made from. This differs from the rows
    // in kBroken that change the type: looking for a button of type 13 is not enough, the check
    // must know whether the button is really made.
    deployment.Set("gamebutton13", "image", "0");
    std::vector<Finding> findings = deployment.Check();
    EXPECT_TRUE(Has(findings, Finding::kWarning, "config/cg.txt [global] serverCount", "never opens"))
        << Describe(findings);
    // Two settings depend on the panel, the list of servers and the log-out link, and each has to
    // be reported at its own key, because a deployer may have only one of them in view.
    EXPECT_TRUE(Has(findings, Finding::kWarning, "config/cg.txt [global] logoutUrl", "never opens"))
        << Describe(findings);
}

// The refresh button is 46 pixels wide: its caption box 42. "Website" is
// 42 pixels wide in the caption font, and fits.
TEST(PackCheck, ACaptionWarnsOnlyWhenWiderThanItsBox) {
    // Picks the warnings about captions out of all findings. The pattern "] title" also fits the
    // place "[global] title", where the untouched sample has its note about the shortcut's name;
    // asking for warnings only keeps that note out.
    auto captionWarnings = [](const std::vector<Finding>& findings) {
        std::vector<Finding> found;
        for (const Finding& f : findings)
            if (f.where.find("] title") != std::string::npos && f.severity == Finding::kWarning) found.push_back(f);
        return found;
    };
    DeploymentCopy deployment;
    // Sits exactly on the limit: 42 pixels of text in a box of 46 - 4 = 42. The 8 pixels a letter
    // that CaptionWidth assumes would make it 56, so the check under test must use the real widths
    // of the letters.
    deployment.Set("gamebutton7", "title", "Website");
    EXPECT_TRUE(captionWarnings(deployment.Check()).empty()) << Describe(deployment.Check());
    // One letter more brings the width to 47, 5 pixels over the box. Setting the key again
    // replaces the earlier value, so the copy can be used further.
    deployment.Set("gamebutton7", "title", "Websites");
    std::vector<Finding> cut = captionWarnings(deployment.Check());
    // Exactly one warning is expected, and it must be an ASSERT because the lines below read the
    // first element.
    ASSERT_EQ(cut.size(), 1u) << Describe(deployment.Check());
    EXPECT_EQ(cut[0].where, "config/cg.txt [gamebutton7] title");
    EXPECT_NE(cut[0].message.find("\"Websites\" needs 47 pixels, its caption box has 42"), std::string::npos)
        << cut[0].message;
    // The GM chat button shows the GM's name, made as wide as it; a button
    // that is not made shows nothing.
    deployment.Set("gamebutton7", "title", "Website");
    // Both new captions are far wider than an ordinary button, so only the two exemptions can keep
    // them quiet. [gamebutton7] was put back to a fitting caption first, which leaves nothing else
    // to warn about.
    deployment.Set("gamebutton12", "title", "A game master of the realm");
    // A picture number of 0 keeps the button from being made. That is an error of its own, but at
    // the key image, and so it is not among the warnings gathered here.
    deployment.Set("gamebutton10", "image", "0");
    deployment.Set("gamebutton10", "title", "An official website of the game");
    EXPECT_TRUE(captionWarnings(deployment.Check()).empty()) << Describe(deployment.Check());
}

TEST(PackCheck, TrustedHostsAndADocumentModeInRangePass) {
    DeploymentCopy deployment;
    // An exception to a wildcard rule ("!www.ck") and a name under a public
    // suffix are hosts of their own.
    deployment.Set("global", "trustedHosts", "s1.example.net, Games.Example.org, www.ck, games.com.cn");
    // The highest mode that passes; the row in kBroken with 12 is the first number beyond it.
    deployment.Set("global", "documentMode", "11");
    deployment.Set("global", "linkSchemes", "tencent, weixin, ms-teams");
    std::vector<Finding> findings = deployment.Check();
    EXPECT_FALSE(HasErrors(findings)) << Describe(findings);
    // For the two lists not even a warning or a note may appear, which is stricter than the test
    // for errors above. The document mode is covered by that test alone.
    for (const Finding& f : findings)
        EXPECT_TRUE(f.where != "config/cg.txt [global] trustedHosts" && f.where != "config/cg.txt [global] linkSchemes")
            << Describe(findings);
}

TEST(PackCheck, BaseExecutableMustCarryNothing) {
    // Hands the whole file to the check as bytes, so the fixtures need neither be run nor be
    // executables at all.
    auto check = [](const std::string& fixture) {
        std::vector<uint8_t> bytes = ReadBytes(FixturePath(fixture));
        return CheckBaseExecutable(bytes.data(), bytes.size());
    };
    EXPECT_TRUE(check("hello-i686.exe").empty());
    EXPECT_TRUE(check("hello-x86_64.exe").empty());
    // Two ways in which a file can go on behind its image: data appended to it, and the symbols a
    // build may leave there. Either would stand where pack puts its archive, and both lead to the
    // same finding.
    for (const char* carrying : {"appended-i686.exe", "hello-x86_64-symbols.exe"}) {
        auto findings = check(carrying);
        ASSERT_EQ(findings.size(), 1u) << carrying;
        EXPECT_NE(findings[0].message.find("already carries"), std::string::npos) << carrying;
    }
    // A signature is also stored behind the image, yet it must be told as a signature and as the
    // only finding, because the remedy is another one: take the unsigned build and sign after
    // packing.
    auto signedBase = check("signed-x86_64.exe");
    ASSERT_EQ(signedBase.size(), 1u);
    EXPECT_NE(signedBase[0].message.find("is signed: the base must be the unsigned build"), std::string::npos)
        << signedBase[0].message;
    // A text file shows that the check stops at the first fault. With no executable to look into,
    // it must not go on to report a signature or carried data.
    auto notExe = check("cert.pem");
    ASSERT_EQ(notExe.size(), 1u);
    EXPECT_EQ(notExe[0].message, "not a Windows executable");
}

// --- The command ---------------------------------------------------------------

TEST_F(PackCommand, WritesAPackageTheProgramCanReadAndListsItsMembersWithSizes) {
    DeploymentCopy deployment;
    const std::string out = Scratch("packed.exe");
    // The order of the arguments is the base executable, the deployment folder and the file to
    // write. ASSERT is used because everything that follows reads the written file.
    ASSERT_EQ(Run(base_ + " " + deployment.Path() + " " + out), 0) << Log();
    std::vector<uint8_t> packed = ReadBytes(out);
    std::vector<uint8_t> base = ReadBytes(base_);
    // Must come before the comparison below, which reads as many bytes from the package as the
    // base has and would run past the end of a shorter one.
    ASSERT_GT(packed.size(), base.size());
    // The package is the unchanged base with the archive behind it; packing may not alter a single
    // byte of the executable.
    EXPECT_TRUE(std::equal(base.begin(), base.end(), packed.begin()));
    EXPECT_EQ(Member(out, "config/cg.txt"), ReadBytes(deployment.Path("config/cg.txt")));

    ASSERT_EQ(Run("--list " + out), 0);
    // Taken from the file on disk, so the list must show the size of the unpacked member. A line
    // of the list is the size, two blanks and the name.
    const std::string size = std::to_string(fs::file_size(deployment.Path("config/main1.png")));
    EXPECT_NE(Log().find(size + "  config/main1.png\n"), std::string::npos) << Log();
}

TEST_F(PackCommand, RefusesBrokenInputsAndWritesNothing) {
    DeploymentCopy deployment;
    deployment.Remove("config/main1.png");
    const std::string out = Scratch("packed.exe");
    // An exit code of 1 stands for a refused input, as opposed to 2 for a wrong call. The output
    // must not exist afterwards, so that a script which ignores the exit code does not pick up a
    // faulty package.
    EXPECT_EQ(Run(base_ + " " + deployment.Path() + " " + out), 1);
    EXPECT_NE(Log().find("error: config/main1.png: missing"), std::string::npos) << Log();
    EXPECT_FALSE(fs::exists(out));

    // Here the deployment is the good one and the base is at fault, since it has data behind its
    // image already. The same output name is used again and must still be absent.
    EXPECT_EQ(Run(FixturePath("appended-i686.exe") + " " + FixturePath("deployment") + " " + out), 1);
    EXPECT_NE(Log().find("already carries"), std::string::npos) << Log();
    EXPECT_FALSE(fs::exists(out));
    // A plain base has no archive behind it, and listing it is a failure rather than an empty
    // list.
    EXPECT_EQ(Run("--list " + base_), 1);
}

TEST_F(PackCommand, HelpPrintsTheUsageAndSucceedsWhereAWrongCallFails) {
    EXPECT_EQ(Run("--help"), 0);
    EXPECT_EQ(Log().rfind("usage: pack", 0), 0u) << Log();
    EXPECT_NE(Log().find("pack preview"), std::string::npos) << Log();
    // Wrong calls give 2: no arguments at all, or something after --help. This lets a script tell
    // a mistake in its own command line from a fault in the deployment, which gives 1.
    EXPECT_EQ(Run(""), 2);
    EXPECT_EQ(Run("--help extra"), 2);
    // "0x600" is read as a width of 0 and a height of 600, not as a number in hexadecimal. A width
    // of 0 is refused as a wrong call before anything is written, so the folder must not appear.
    EXPECT_EQ(Run("preview " + FixturePath("deployment") + " " + Scratch("p") + " --size 0x600"), 2);
    EXPECT_NE(Log().find("not <width>x<height>"), std::string::npos) << Log();
    EXPECT_FALSE(fs::exists(Scratch("p")));
}

// The sample saved by an editor as UTF-8, with and without the mark,
// packs to the very bytes of the GBK original, and pack says so.
TEST_F(PackCommand, TheSampleSavedAsUtf8PacksToTheSameBytes) {
    DeploymentCopy gbk;
    ASSERT_EQ(Run(base_ + " " + gbk.Path() + " " + Scratch("gbk.exe")), 0) << Log();
    // The package of the unchanged sample is the measure for the two that follow. It must not
    // mention UTF-8, or the note looked for later would prove nothing.
    EXPECT_EQ(Log().find("UTF-8"), std::string::npos) << Log();
    for (bool mark : {false, true}) {
        DeploymentCopy utf8;
        const std::string settings = utf8.Path("config/cg.txt");
        // The shell groups an optional printf with iconv and sends both outputs into the settings
        // file. The octal codes 357 273 277 are the bytes EF BB BF, the UTF-8 mark. The input is
        // the file of the other copy, because the redirection empties the target before iconv
        // could read it.
        std::string convert = (mark ? "(printf '\\357\\273\\277'; " : "(") + std::string("iconv -f GBK -t UTF-8 ") +
                              gbk.Path("config/cg.txt") + ") >" + settings;
        ASSERT_EQ(std::system(convert.c_str()), 0);
        // Makes sure that the conversion changed the file. If the two were equal, the comparison
        // of the packages below would hold without any conversion by pack.
        ASSERT_NE(ReadBytes(settings), ReadBytes(gbk.Path("config/cg.txt")));
        ASSERT_EQ(Run(base_ + " " + utf8.Path() + " " + Scratch("utf8.exe")), 0) << Log();
        EXPECT_NE(Log().find("note: config/cg.txt: saved as UTF-8: packed as GBK"), std::string::npos) << Log();
        // The whole packages are compared, not just the settings member, so nothing that differs
        // between the two copies, such as the folder they lie in, may reach the package.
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
    // validate must refuse the same text and name the same line, although it writes no package: a
    // deployer can find the fault without a base executable.
    EXPECT_EQ(Run("validate " + deployment.Path()), 1);
    EXPECT_NE(Log().find(line), std::string::npos) << Log();
}

TEST_F(PackCommand, ValidatesFoldersAndPackagesWithoutWriting) {
    DeploymentCopy deployment;
    // Takes a folder first and then the package made from it, which must be judged alike. Notes do
    // not count against a deployment: the sample has some, and the exit code is still 0.
    EXPECT_EQ(Run("validate " + deployment.Path()), 0) << Log();
    EXPECT_NE(Log().find("no errors"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("warning"), std::string::npos) << "the sample warns about nothing\n" << Log();
    EXPECT_EQ(Run(base_ + " " + deployment.Path() + " " + Scratch("packed.exe")), 0) << Log();
    EXPECT_EQ(Run("validate " + Scratch("packed.exe")), 0) << Log();

    // The finding must show the value and the key. The "%d" in the expected text is literal, the
    // pattern of the section names, and not a placeholder to be filled in.
    deployment.Set("gamebutton1", "image", "0");
    EXPECT_EQ(Run("validate " + deployment.Path()), 1);
    EXPECT_NE(Log().find("[gamebutton1] image: 0 names no [gamePic%d]"), std::string::npos) << Log();
    EXPECT_EQ(Run("validate " + base_), 1) << "no deployment behind the image";
}

// A picture pack wrote, decoded.
Picture WrittenPicture(const std::string& path) {
    int width = 0, height = 0, channels = 0;
    // The last argument asks for four channels whatever the file holds, so the pixels have the
    // layout of Picture. The channels variable receives the file's own number and is not used
    // further.
    stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    Picture picture;
    if (!pixels) {
        // Records the failure and hands back a default Picture, because ASSERT cannot be used in a
        // function that returns a value. A caller that goes on to read pixels should look at the
        // width first.
        ADD_FAILURE() << path << " cannot be read";
        return picture;
    }
    picture = Picture(width, height);
    // The copy is made byte by byte, four for a pixel, which relies on Rgba being four bytes in
    // the order red, green, blue, alpha. Widening to size_t before multiplying keeps the product
    // out of the range of int.
    std::copy(pixels, pixels + size_t(width) * size_t(height) * 4, reinterpret_cast<stbi_uc*>(picture.pixels.data()));
    // The buffer belongs to stb_image and is given back with its own function, after the copy,
    // since the Picture keeps its own pixels.
    stbi_image_free(pixels);
    return picture;
}

TEST_F(PackCommand, PreviewWritesThePicturesOfAGoodDeployment) {
    DeploymentCopy deployment;
    const std::string folder = Scratch("preview");
    // The size applies to the two pictures of the game window. The launcher and the GM chat window
    // keep sizes of their own, which the table below shows as 640 x 420 and 438 x 413.
    ASSERT_EQ(Run("preview " + deployment.Path() + " " + folder + " --size 1280x720"), 0) << Log();
    const struct {
        const char* name;
        int width, height;
    } pictures[] = {{"launcher.png", 640, 420},
                    {"game-maximised.png", 1280, 720},
                    {"game-normal.png", 1280, 720},
                    {"gm-chat.png", 438, 413}};
    for (const auto& expected : pictures) {
        Picture picture = WrittenPicture(folder + "/" + expected.name);
        EXPECT_EQ(picture.width, expected.width) << expected.name;
        EXPECT_EQ(picture.height, expected.height) << expected.name;
    }
    // The panel's controls are laid out by the system from the program's template.
    EXPECT_NE(Log().find("pack: server-list.png not written: only pack.exe lays out the server list panel"),
              std::string::npos)
        << Log();
    // The server list is left out with a message and the command still returns 0: a picture that
    // this build cannot draw is no fault of the deployment.
    EXPECT_FALSE(fs::exists(folder + "/server-list.png"));
}

// The deployer sees what the faulty deployment gives: every picture that
// can be drawn, a red crossed box where a picture is missing, and the
// errors, as validate prints them.
TEST_F(PackCommand, PreviewWithErrorsWritesWhatItCanAndMarksWhereAPictureIsMissing) {
    DeploymentCopy deployment;
    deployment.Remove("config/3_n.png");       // link3's button, at 40, 330
    deployment.Set("gamePic9", "x", "1000");   // the close button's pictures, beyond the sheet
    deployment.Remove("config/logo.png");      // at logx 8, logy 2
    const std::string folder = Scratch("preview");
    // The exit code is 1 because of the errors, as with validate, but unlike the packing command
    // preview still writes its pictures. The checks below rely on both.
    EXPECT_EQ(Run("preview " + deployment.Path() + " " + folder + " --size 1200x700"), 1) << Log();
    for (const char* error : {"pack: error: config/3_n.png: missing (link3 is a button)",
                              "[gamePic9] x: its 3 picture(s) do not lie inside config/style.png",
                              "pack: error: config/logo.png: missing (the game window's logo)"})
        EXPECT_NE(Log().find(error), std::string::npos) << error << "\n" << Log();

    const Rgba red = preview_colour::kMissing;
    Picture launcher = WrittenPicture(folder + "/launcher.png");
    // Stops the test here if the picture could not be read, since the pixel checks need a picture
    // of the expected size.
    ASSERT_EQ(launcher.width, 640);
    // Its size unknown, the mark is 24 pixels square.
    for (auto [x, y] : {std::pair{40, 330}, {63, 330}, {40, 353}, {63, 353}, {51, 341}})
        EXPECT_EQ(launcher.At(x, y), red) << "link3's mark at " << x << ", " << y;
    // The point lies 5 to the right and 10 down inside the mark, off the diagonals, which pass
    // through equal offsets or offsets that add up to 23. A filled box would be red here.
    EXPECT_NE(launcher.At(45, 340), red) << "a cross, not a filled box";
    EXPECT_NE(launcher.At(40, 214 + 10), red) << "link6's picture is drawn";

    for (const char* name : {"game-maximised.png", "game-normal.png"}) {
        Picture game = WrittenPicture(folder + "/" + name);
        ASSERT_EQ(game.width, 1200) << name;
        const int right = std::string(name) == "game-normal.png" ? 1200 - 4 - 34 : 1200 - 34;  // the close button's x
        // The four corners of a mark 26 wide and 22 high. Unlike link3's picture, whose size is
        // unknown once its file is gone, the size of this piece is given in [gamePic9], so the
        // mark takes that and not the 24 pixel square.
        for (auto [x, y] : {std::pair{right, 4}, {right + 25, 4}, {right, 25}, {right + 25, 25}})
            EXPECT_EQ(game.At(x, y), red) << name << ": the close button's mark at " << x << ", " << y;
        // The logo's size comes from its file, which was removed, so its mark is the square of 24
        // pixels again: from 8, 2 to 31, 25.
        EXPECT_EQ(game.At(8, 2), red) << name << ": the logo's mark";
        EXPECT_EQ(game.At(8 + 23, 2 + 23), red) << name;
        EXPECT_NE(game.At(700, 16), red) << name << ": the band is drawn";
    }
    Picture chat = WrittenPicture(folder + "/gm-chat.png");
    // The chat window's close button, from the same pictures: at 434 - 34 - 2, 2 + 4, 26 x 22.
    EXPECT_EQ(chat.At(398, 6), red);
    EXPECT_EQ(chat.At(398 + 25, 6 + 21), red);

    // Without the sprite sheet no picture of the game window can be made,
    // and those of the preview before are gone from the folder.
    deployment.Remove("config/style.png");
    // Runs into the same folder on purpose. The pictures of the first run are still there, and
    // those that cannot be made this time have to be removed, or a deployer would take old
    // pictures for the present state.
    EXPECT_EQ(Run("preview " + deployment.Path() + " " + folder), 1);
    EXPECT_TRUE(fs::exists(folder + "/launcher.png")) << Log();
    for (const char* name : {"game-maximised.png", "game-normal.png", "gm-chat.png"}) {
        EXPECT_NE(Log().find(std::string("pack: ") + name + " not written: config/style.png is missing"),
                  std::string::npos)
            << Log();
        EXPECT_FALSE(fs::exists(folder + "/" + name)) << "an earlier preview's " << name;
    }
    // Two reasons apply to the server list at this point, the missing sprite sheet and the limit
    // of this build. The second must be given, because supplying the sheet would not bring the
    // picture.
    EXPECT_NE(Log().find("pack: server-list.png not written: only pack.exe lays out the server list panel"),
              std::string::npos)
        << "what this build can never draw comes first\n"
        << Log();
    // A mistyped size of two billion pixels is marked where the picture is.
    DeploymentCopy huge;
    huge.Set("gamePic9", "width", "2000000000");
    // Empties the folder between the cases, so that a picture found afterwards can only come from
    // the run under test.
    fs::remove_all(folder);
    EXPECT_EQ(Run("preview " + huge.Path() + " " + folder + " --size 1200x700"), 1) << Log();
    Picture hugeClose = WrittenPicture(folder + "/game-normal.png");
    // The mark begins at the button's usual place, 1200 - 4 - 34 = 1162, and its top edge goes on
    // to the last column, 1199. So the mark of a piece two billion pixels wide is cut at the
    // window's edge.
    for (int x : {1200 - 4 - 34, 1180, 1199}) EXPECT_EQ(hugeClose.At(x, 4), red) << "the mark's top at " << x;
    // Nor at a size no window can have, which the settings gave.
    DeploymentCopy unsized;
    unsized.Set("global", "minGameWidth", "0");
    fs::remove_all(folder);
    // No --size is given here, because it would take the place of the smallest width from the
    // settings, which is what this case is about. The launcher does not depend on that width and
    // is still drawn.
    EXPECT_EQ(Run("preview " + unsized.Path() + " " + folder), 1);
    EXPECT_TRUE(fs::exists(folder + "/launcher.png")) << Log();
    EXPECT_NE(Log().find("pack: game-normal.png not written: 0 x "), std::string::npos) << Log();
    EXPECT_FALSE(fs::exists(folder + "/game-normal.png"));
    // Without readable settings nothing can.
    fs::remove_all(folder);
    deployment.Remove("config/cg.txt");
    // By now the copy lacks several files, but without settings there is nothing to say what to
    // draw, so a single message covers all the pictures and not even the launcher is written.
    EXPECT_EQ(Run("preview " + deployment.Path() + " " + folder), 1);
    EXPECT_NE(Log().find("no preview written"), std::string::npos) << Log();
    EXPECT_FALSE(fs::exists(folder + "/launcher.png"));
}

// --- Publishing an update ----------------------------------------------------------

// Signed packages of the sample with settings changed, made the way a
// deployer makes them, except that the archive is appended by hand: pack
// itself refuses to write a package with a setting that breaks updates.
struct Signing {
    // The order of the members matters, since tests fill them by position, as in {"cert.pem",
    // "key.pem", true, "hello-x86_64.exe"}. Left out at the end, a member keeps its default, which
    // describes the ordinary case: a timestamped i686 package by the first signer.
    const char* certificate = "cert.pem";
    const char* key = "key.pem";
    bool timestamp = true;
    const char* base = "hello-i686.exe";
};

class PublishCommand : public PackCommand {
protected:
    // Changes keys of [global] in a copy of the sample, zips it, puts the archive behind the base
    // and signs the result; the returned path is the signed file. The order is fixed, because the
    // signature covers the appended archive and an archive added later would count as a change
    // after signing.
    std::string Package(const std::vector<std::pair<std::string, std::string>>& settings, Signing how = Signing()) {
        DeploymentCopy deployment;
        for (const auto& [key, value] : settings) deployment.Set("global", key, value);
        // The counter gives each package of a test its own set of files, such as 1.zip,
        // 1-unsigned.exe and 1.exe, so several packages can exist side by side in one table.
        std::string name = Scratch(std::to_string(++made_));
        // Zips from inside the deployment folder, so that the members are called config/cg.txt and
        // so on, the names the program asks for. The output path is used after the change of
        // folder and has to hold there as well.
        std::string zip = "cd " + deployment.Path() + " && zip -q -r -X " + name + ".zip config";
        std::string cat = "cat " + FixturePath(how.base) + " " + name + ".zip > " + name + "-unsigned.exe";
        // The timestamp is made on the spot with a test certificate and key, so no timestamp
        // server is asked and the tests need no network.
        std::string sign = "osslsigncode sign -certs " + FixturePath(how.certificate) + " -key " +
                           FixturePath(how.key) + " -h sha256" +
                           (how.timestamp ? " -TSA-certs " + FixturePath("tsa-cert.pem") + " -TSA-key " +
                                                FixturePath("tsa-key.pem")
                                          : std::string()) +
                           " -in " + name + "-unsigned.exe -out " + name + ".exe >/dev/null";
        // The steps run in the order of the list, each on the output of the one before. A failure
        // names the command and is recorded with EXPECT, because the function has to return a
        // path.
        for (const std::string& step : {zip, cat, sign}) EXPECT_EQ(std::system(step.c_str()), 0) << step;
        return name + ".exe";
    }
    int made_ = 0;
};

TEST_F(PublishCommand, WritesTheVersionFileAndTheExecutableWhereTheSettingsPointTheClients) {
    const std::string server = Scratch("server");
    // Made from the unchanged sample, signed and timestamped, so it can be published without a
    // warning. The tests below take it as version 1.0.
    const std::string package = FixturePath("signed-timestamped-i686.exe");
    ASSERT_EQ(Run("publish " + package + " " + server), 0) << Log();
    EXPECT_EQ(Log().find("warning"), std::string::npos) << Log();
    // The sample's versionUrl "/update/version.txt", exeUrl "/update/Launcher.exe", version 1.0.
    std::vector<uint8_t> version = ReadBytes(server + "/update/version.txt");
    // The version file is the version and one Windows line end, nothing else. It is written by
    // publish from the package's own settings, so the two files cannot name different versions.
    EXPECT_EQ(std::string(version.begin(), version.end()), "1.0\r\n");
    EXPECT_EQ(ReadBytes(server + "/update/Launcher.exe"), ReadBytes(package));
}

// A signature without a timestamp verifies only while its certificate is
// valid: publishing it is allowed, with the warning of what follows.
TEST_F(PublishCommand, WarnsOfASignatureWithoutATimestamp) {
    // Returns 0 although it warns: an expired certificate is a matter of the future, and the
    // deployer may go ahead knowingly.
    ASSERT_EQ(Run("publish " + FixturePath("signed-i686.exe") + " " + Scratch("server")), 0) << Log();
    EXPECT_NE(Log().find("warning: " + FixturePath("signed-i686.exe") + ": signed without a timestamp: once the "
                         "signing certificate expires"),
              std::string::npos)
        << Log();
}

TEST_F(PublishCommand, TakesTheOtherMachinesBuildOnlyWhenToldSo) {
    // The same settings and signer as usual on the base of the other machine, so the machine is
    // the one reason left for the refusal.
    const std::string x86_64 = Package({}, {"cert.pem", "key.pem", true, "hello-x86_64.exe"});
    EXPECT_EQ(Run("publish " + x86_64 + " " + Scratch("server")), 1) << Log();
    EXPECT_NE(Log().find("built for x86_64: clients of the i686 build take only an executable of their own machine"),
              std::string::npos)
        << Log();
    EXPECT_FALSE(fs::exists(Scratch("server")));
    // The option states which clients are to be served and is no general permission: the next call
    // shows that with x86_64 asked for, the i686 package is refused in turn.
    EXPECT_EQ(Run("publish " + x86_64 + " " + Scratch("server") + " --machine x86_64"), 0) << Log();
    EXPECT_EQ(Run("publish " + FixturePath("signed-timestamped-i686.exe") + " " + Scratch("server-64") +
                  " --machine x86_64"),
              1)
        << Log();
    EXPECT_NE(Log().find("built for i686: clients of the x86_64 build take only"), std::string::npos) << Log();
    // A machine that the command does not know is a wrong call, 2, and not a refused package, 1.
    EXPECT_EQ(Run("publish " + x86_64 + " " + Scratch("server") + " --machine arm64"), 2) << Log();
}

TEST_F(PublishCommand, RefusesWhatWouldBreakEveryClientsUpdateAndSaysWhatToFix) {
    // One byte of the signed image changed after signing.
    std::string changed = Scratch("changed.exe");
    {
        std::vector<uint8_t> bytes = ReadBytes(FixturePath("signed-timestamped-i686.exe"));
        // Flips the lowest bit of one byte and leaves the length alone. The file still has its
        // signature in place, and only a digest worked out anew over its contents shows the
        // change.
        bytes[0x410] ^= 1;
        std::FILE* out = std::fopen(changed.c_str(), "wb");
        ASSERT_TRUE(out);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        // Closed before the table below is used, so that the buffered bytes are in the file when
        // publish reads it.
        std::fclose(out);
    }
    // The packages are built while this table is set up, before the first run. Publishing is
    // stricter than validating: "1.2.3" as a version is a warning there and an empty server a
    // note, but both are refused here, because a published file reaches clients that cannot be
    // called back.
    struct Case {
        std::string package;
        std::string says;
    } cases[] = {
        {FixturePath("appended-i686.exe"), "the executable is not signed"},
        {FixturePath("hello-i686.exe"), "the executable is not signed"},
        {changed, "the executable was changed after it was signed"},
        {Package({{"exeUrl", "/update/version.txt"}}), "[global] exeUrl: the same path as versionUrl"},
        {Package({{"version", ""}}), "[global] version: empty: clients read it as 0.0"},
        {Package({{"version", "1.2.3"}}), "[global] version: \"1.2.3\" has 3 parts: clients read the first two only"},
        {Package({{"version", "v1.2"}}), "[global] version: \"v1.2\" holds \"v\", neither a digit nor the dot: "
                                         "clients read it as 0.2"},
        {Package({{"version", "1.05"}}), "[global] version: \"1.05\": \"05\" has a leading zero; clients compare "
                                         "numbers, not digits, so they read 1.5, older than 1.10; write \"1.5\""},
        {Package({{"version", "1."}}), "[global] version: \"1.\" is not two numbers joined by a dot"},
        {Package({{"version", "0.0"}}), "[global] version: \"0.0\" reads as 0.0"},
        {Package({{"versionUrl", "update/version.txt"}}), "[global] versionUrl: \"update/version.txt\" does not "
                                                          "start with \"/\": the client puts it right after the port "
                                                          "(\":18080update/version.txt\")"},
        {Package({{"exeUrl", "/update/Launcher.exe?v=2"}}), "[global] exeUrl: \"/update/Launcher.exe?v=2\" holds a "
                                                            "query"},
        {Package({{"exeUrl", "/update/Launcher.exe#new"}}), "holds a fragment"},
        {Package({{"exeUrl", "/update/Launcher%31.exe"}}), "holds %-escapes"},
        {Package({{"exeUrl", "/my update/Launcher.exe"}}), "holds blanks"},
        {Package({{"versionUrl", "/update/"}}), "[global] versionUrl: \"/update/\" ends with \"/\": it names no file"},
        {Package({{"exeUrl", "/../Launcher.exe"}}), "\"/../Launcher.exe\" leaves the server's folder"},
        {Package({{"exeUrl", "/update/./version.txt"}}), "[global] exeUrl: \"/update/./version.txt\" names the "
                                                         "same file as versionUrl"},
        {Package({{"exeUrl", "/p/1.dll"}}), "[global] exeUrl: \"/p/1.dll\": the file name \"1.dll\" is not a plain "
                                            "name"},
        {Package({{"server", "127.0.0.1:8080"}}),
         "[global] server: \"127.0.0.1:8080\" holds a port: the client adds \":\" and [global] port itself and would "
         "ask for 127.0.0.1:8080:18080; write the host alone and the port as port=8080"},
        {Package({{"server", "https://updates.example.com"}}), "names the scheme \"https://\""},
        {Package({{"server", "http://updates.example.com/game"}}), "is no host name"},
        {Package({{"server", ""}}), "[global] server: empty: clients that take this package never look for an "
                                    "update again"},
    };
    for (const Case& c : cases) {
        // The cases share one folder that must not exist after any of them. If a case did write
        // something, it would fail at once, and the later ones would fail along with it.
        const std::string server = Scratch("refused");
        EXPECT_EQ(Run("publish " + c.package + " " + server), 1) << c.package;
        // Three things are asked of the log: that it is marked as an error, that it names the
        // cause in the words of the case, and that it says plainly that nothing was published.
        EXPECT_NE(Log().find("pack: error: "), std::string::npos) << Log();
        EXPECT_NE(Log().find(c.says), std::string::npos) << c.says << "\n" << Log();
        EXPECT_NE(Log().find("pack: nothing published"), std::string::npos) << Log();
        EXPECT_FALSE(fs::exists(server)) << c.package << ": nothing is written";
    }
}

// A folder that already serves an executable: only a newer version by the
// same signer replaces it, unless --force says otherwise.
TEST_F(PublishCommand, ReplacesAPublishedExecutableOnlyWithANewerOneOfTheSameSigner) {
    const std::string server = Scratch("server"), published = server + "/update/Launcher.exe";
    const std::string v10 = FixturePath("signed-timestamped-i686.exe");
    // Version 1.0 is the published state against which the refusals below are judged. ASSERT,
    // because without it none of them would have anything to compare with.
    ASSERT_EQ(Run("publish " + v10 + " " + server), 0) << Log();
    // Each case is used twice: first without --force, where says is the error, and later with it,
    // where forced is the warning about what clients will do. The later cases raise the version to
    // 2.0, so that the signer or the gkey is the only obstacle.
    struct Case {
        std::string package;
        std::string says;
        std::string forced;
    } refused[] = {
        {v10, "already holds version 1.0: clients that have it do not take this build, which is no newer; raise "
              "[global] version",
         "--force: clients of version 1.0 keep the build they have"},
        {Package({{"version", "0.9"}}), "already holds version 1.0, newer than this 0.9",
         "--force: clients of version 0.9 up to 1.0 keep what they have"},
        {Package({{"version", "2.0"}}, {"cert-b.pem", "key-b.pem"}),
         "already published there, signed by another certificate: every client of that executable refuses this one",
         "--force: every client of the executable signed by the other certificate refuses this one"},
        {Package({{"version", "2.0"}, {"gkey", "g2002"}}),
         "already published there for another game ([global] gkey \"g1001\", this package's \"g2002\"): every "
         "client of that game refuses this one",
         "--force: every client of the game with [global] gkey \"g1001\" refuses this one"},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(Run("publish " + c.package + " " + server), 1) << c.says;
        EXPECT_NE(Log().find("error: " + published + ": " + c.says), std::string::npos) << c.says << "\n" << Log();
        // Compared after every refusal, so the cases all meet the same version 1.0 and a partly
        // replaced file would be noticed.
        EXPECT_EQ(ReadBytes(published), ReadBytes(v10)) << "the published executable stays";
    }
    // Same signer, same game and a higher version: the ordinary update, which has to go through
    // without --force.
    const std::string v20 = Package({{"version", "2.0"}});
    // A client downloading the published executable meanwhile (the server
    // holds it open) gets the old one whole: the new one replaces it by a
    // rename, never by writing into it.
    std::ifstream downloading(published, std::ios::binary);
    ASSERT_TRUE(downloading);
    ASSERT_EQ(Run("publish " + v20 + " " + server), 0) << Log();
    EXPECT_EQ(ReadBytes(published), ReadBytes(v20));
    // Read from the stream opened earlier, not from the path, which by now leads to version 2.0.
    // Had publish written into the old file, this would give new bytes or a mixture.
    EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(downloading), {}), ReadBytes(v10));
    // The new file is first written under this name and then renamed, so nothing may be left of it
    // after a success.
    EXPECT_FALSE(fs::exists(published + ".partial"));
    std::vector<uint8_t> version = ReadBytes(server + "/update/version.txt");
    EXPECT_EQ(std::string(version.begin(), version.end()), "2.0\r\n");

    // Forced over 1.0, each says what clients will do, and publishes.
    for (const Case& c : refused) {
        // Puts version 1.0 back before each case. This needs --force itself, because what lies
        // there by then is newer or comes from another signer or another game.
        ASSERT_EQ(Run("publish " + v10 + " " + server + " --force"), 0) << Log();
        EXPECT_EQ(Run("publish " + c.package + " " + server + " --force"), 0) << Log();
        EXPECT_NE(Log().find("warning: " + published + ": " + c.forced), std::string::npos) << c.forced << "\n"
                                                                                              << Log();
        // With --force the warning replaces the refusal and the package is published whole, even
        // where it is older or signed by another certificate.
        EXPECT_EQ(ReadBytes(published), ReadBytes(c.package));
    }
}

// A published executable whose signature does not verify (changed on the
// server after publishing) cannot be compared by signer: publish says so
// instead of passing over it.
TEST_F(PublishCommand, WarnsWhenThePublishedExecutableDoesNotVerify) {
    const std::string server = Scratch("server"), published = server + "/update/Launcher.exe";
    ASSERT_EQ(Run("publish " + FixturePath("signed-timestamped-i686.exe") + " " + server), 0) << Log();
    std::vector<uint8_t> bytes = ReadBytes(published);
    // Changes the file on the server after it was published, where the checks of the first run can
    // no longer have seen it. The signature stays in the file but does not match the contents any
    // more.
    bytes[0x410] ^= 1;
    {
        std::FILE* out = std::fopen(published.c_str(), "wb");
        ASSERT_TRUE(out);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    const std::string v20 = Package({{"version", "2.0"}});
    // Goes through without --force. A damaged file gives no signer to hold against the new one,
    // and refusing would keep the deployer from replacing it, so the result is 0 with a warning.
    EXPECT_EQ(Run("publish " + v20 + " " + server), 0) << Log();
    EXPECT_NE(Log().find("warning: " + published + ": already published there, the executable was changed after it "
                         "was signed"),
              std::string::npos)
        << Log();
    EXPECT_NE(Log().find("its signer cannot be compared with this one's"), std::string::npos) << Log();
    // The damaged file must be gone, replaced by the new package byte for byte.
    EXPECT_EQ(ReadBytes(published), ReadBytes(v20));
}

}  // namespace
