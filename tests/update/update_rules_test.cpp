// Where the update server's files are, which version wins, where downloads
// go, and the hand-over batch file byte for byte.
#include "update/update_rules.h"

#include <gtest/gtest.h>

#include "fixtures/test_files.h"
#include "update/hand_over_gate.h"

namespace {

TEST(BuildServerUrl, PutsTheSchemeInFrontUnlessTheServerHasIt) {
    struct Case {
        const char* server;
        int port;
        const char* path;
        const char* url;
    } cases[] = {
        {"update.example", 80, "/v.txt", "http://update.example:80/v.txt"},
        {"http://update.example", 8080, "/v.txt", "http://update.example:8080/v.txt"},
        {"HTTP://Update.Example", 80, "/v.txt", "HTTP://Update.Example:80/v.txt"},
        {"https://secure.example", 443, "/v.txt", "http://https://secure.example:443/v.txt"},
        {"127.0.0.1", 4711, "", "http://127.0.0.1:4711"},
        {"", 80, "/v.txt", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(BuildServerUrl(c.server, c.port, c.path), c.url) << c.server;
}

// Both kinds of slash end a piece, so "a\b.txt" gives "b.txt". Text without a slash is a name as a
// whole, and a URL that ends in a slash has an empty name.
TEST(UrlFileName, IsTheLastPathPiece) {
    EXPECT_EQ(UrlFileName("http://h:80/files/Launcher.exe"), "Launcher.exe");
    EXPECT_EQ(UrlFileName("http://h:80/a\\b.txt"), "b.txt");
    EXPECT_EQ(UrlFileName("plain"), "plain");
    EXPECT_EQ(UrlFileName("http://h:80/"), "");
}

// Pieces compare as whole numbers, the major one first. "1..3" reads as 1 and 3, which beats 1.2,
// and " 2x.0" reads as 2 and 0. Equal versions are not newer, so a server that offers the running
// version starts no update.
TEST(Versions, CompareMajorThenMinor) {
    struct Case {
        const char* current;
        const char* server;
        bool newer;
    } cases[] = {
        {"1.9", "2.0", true},
        {"1.9", "1.10", true},  // minor 10 > 9, not a decimal fraction
        {"2.0", "1.99", false},
        {"1.2", "1.2.5", false},  // the third piece is ignored
        {"1.2", "1.2", false},
        {"1.2", "1..3", true},    // empty pieces are skipped
        {"1.0", "no digits", false},
        {"", "0.1", true},
        {"1.0", " 2x.0", true},   // read as atoi reads: blanks, digits, then stop
        {"1.0", "-3.0", false},
    };
    // The server's version goes first and the current one second; swapped, the rows with two
    // different versions would give the opposite answer.
    for (const Case& c : cases)
        EXPECT_EQ(IsNewer(ParseVersion(c.server), ParseVersion(c.current)), c.newer)
            << c.current << " -> " << c.server;
}

// A CRLF and a bare LF end the line alike, and neither stays in the result. Text without a line
// break is a line in itself.
TEST(FirstLine, EndsAtTheFirstLineBreakAndAfter126Characters) {
    EXPECT_EQ(FirstLine("2.1\r\nrest"), "2.1");
    EXPECT_EQ(FirstLine("2.1\nrest"), "2.1");
    EXPECT_EQ(FirstLine("2.1"), "2.1");
    EXPECT_EQ(FirstLine(std::string(200, '7')).size(), 126u);
    // A carriage return left behind the number must not change what is parsed: both texts give
    // minor 10.
    EXPECT_EQ(ParseVersion(FirstLine("1.10\r\n")).minor, ParseVersion(FirstLine("1.10")).minor);
}

// The tick stands directly before the file name, with no separator, so the download has another
// name than the program it will replace in the same folder.
TEST(DownloadPath, IsFolderTickAndNameWithinTheLongestPath) {
    EXPECT_EQ(DownloadPath("C:\\Games", 123, "http://h:80/Launcher.exe"), "C:\\Games\\123Launcher.exe");
    std::string folder = "C:\\" + std::string(240, 'f');
    // The folder is 3 + 240 = 243 characters, the backslash takes 1 and the tick "123" takes 3,
    // which leaves 12 for the name: 243 + 1 + 3 + 12 = 259. That is MAX_PATH (260) less the
    // terminating null.
    std::string name = std::string(259 - folder.size() - 1 - 3, 'n');  // exactly 259 with tick 123
    EXPECT_EQ(DownloadPath(folder, 123, "http://h/" + name)->size(), 259u);
    // One character more makes 260, and the result is then empty instead of a shortened path.
    EXPECT_FALSE(DownloadPath(folder, 123, "http://h/" + name + "x").has_value());
}

// The full path here is 203 + 1 + 3 + 12 = 219 units and fits. Counted in bytes it would be 619
// and be refused, so the limit of 259 has to be applied to the UTF-16 length.
TEST(DownloadPath, CountsCharactersNotBytes) {
    // 200 Chinese characters are 600 bytes of UTF-8 but 200 units of the
    // system's own (UTF-16) path length.
    std::string folder = "D:\\";
    for (int i = 0; i < 200; ++i) folder += "\xE6\xB8\xB8";  // 游
    EXPECT_EQ(Utf16Length(folder), 203u);
    EXPECT_TRUE(DownloadPath(folder, 123, "http://h/Launcher.exe").has_value());
    EXPECT_EQ(Utf16Length("\xF0\x9F\x8E\xAE"), 2u) << "beyond the basic plane: a surrogate pair";
}

// The split works on UTF-8, where the backslash byte occurs only as a real backslash. A path
// without one has an empty folder and is all name.
TEST(Paths, SplitAtTheLastBackslash) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {
        {"C:\\Games\\Launcher.exe", "C:\\Games", "Launcher.exe"},
        {"Launcher.exe", "", "Launcher.exe"},
        // Characters whose GBK form ends in the backslash byte (誠, 運) stay whole.
        {"D:\\\xE8\xAA\xA0\\\xE9\x81\x8B.exe", "D:\\\xE8\xAA\xA0", "\xE9\x81\x8B.exe"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
        EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
    }
}

// The ping passes the time that the running program needs to end, since the steps after it rename
// its file. The old program must be moved away before the download can take its name, and the
// start comes last. The second argument of rename is a bare name because the command accepts no
// folder there. The empty quotes after start are the window title; without them the quoted path
// would be taken for it.
TEST(HandOverBatch, HasTheFourLinesWithBackslashesDoubled) {
    EXPECT_EQ(HandOverBatch("C:\\Games\\Launcher.exe", "C:\\Games\\123Launcher.exe"),
              "@ping 127.0.0.1 -n 2 -w 1000 > nul \n"
              "rename \"C:\\\\Games\\\\Launcher.exe\" \"Launcher_back_up.exe\"\n"
              "rename  \"C:\\\\Games\\\\123Launcher.exe\" \"Launcher.exe\"\n"
              "start \"\" \"C:\\\\Games\\\\Launcher.exe\"\n");
}

// In the batch file the two leading backslashes of a share become four, which this source spells
// as eight. The quotes keep a path with blanks together as one argument.
TEST(HandOverBatch, QuotesBlanksAndDoublesShareBackslashes) {
    std::string batch = HandOverBatch("\\\\server\\My Games\\Star Game.exe", "\\\\server\\My Games\\9Star Game.exe");
    EXPECT_NE(batch.find("rename \"\\\\\\\\server\\\\My Games\\\\Star Game.exe\" \"Launcher_back_up.exe\"\n"),
              std::string::npos);
    EXPECT_NE(batch.find("rename  \"\\\\\\\\server\\\\My Games\\\\9Star Game.exe\" \"Star Game.exe\"\n"),
              std::string::npos);
    // The line break in front of "start" makes sure that the command begins a line of its own.
    EXPECT_NE(batch.find("\nstart \"\" \"\\\\\\\\server\\\\My Games\\\\Star Game.exe\"\n"), std::string::npos);
}

TEST(HandOverBatch, DoublesPercentSignsSoTheInterpreterKeepsThem) {
    // "D:\游戏 100%\Launcher.exe": a single "%" would start a variable name
    // and swallow the text up to the next one.
    std::string folder = "D:\\\xE6\xB8\xB8\xE6\x88\x8F 100%";
    std::string batch = HandOverBatch(folder + "\\Launcher.exe", folder + "\\7Launcher.exe");
    // The folder as it has to stand in the file: each backslash twice and "100%" as "100%%". The
    // bare names in the rename lines have neither character and stay as they are.
    std::string written = "D:\\\\\xE6\xB8\xB8\xE6\x88\x8F 100%%\\\\";
    EXPECT_EQ(batch, "@ping 127.0.0.1 -n 2 -w 1000 > nul \n"
                     "rename \"" + written + "Launcher.exe\" \"Launcher_back_up.exe\"\n"
                     "rename  \"" + written + "7Launcher.exe\" \"Launcher.exe\"\n"
                     "start \"\" \"" + written + "Launcher.exe\"\n");
}

// The settings have to be found although the executable also carries a signature. The expected
// "1.0" comes from the fixture, so a fixture with another version needs another value here.
TEST(PackagedVersion, ReadsTheSettingsBehindASignedImage) {
    std::vector<uint8_t> signedPackage = ReadBytes(FixturePath("signed-x86_64.exe"));
    size_t size = signedPackage.size();
    EXPECT_EQ(PackagedVersion(Shared(signedPackage), size), "1.0");
}

// No version is an empty optional, which a caller can tell from a version that is merely low.
TEST(PackagedVersion, IsNothingWithoutAReadablePackage) {
    for (const char* name : {"hello-x86_64.exe", "infozip.zip"}) {
        std::vector<uint8_t> bytes = ReadBytes(FixturePath(name));
        size_t size = bytes.size();
        EXPECT_FALSE(PackagedVersion(Shared(bytes), size).has_value()) << name;
    }
    // This archive can be read but holds only a picture, so the lookup fails at the missing
    // settings and not at the missing archive.
    std::vector<uint8_t> noSettings = Concat(ReadBytes(FixturePath("hello-x86_64.exe")),
                                             ZipMembers({{"config/main1.png", {1, 2, 3}}}));
    size_t size = noSettings.size();
    EXPECT_FALSE(PackagedVersion(Shared(noSettings), size).has_value());
}

// Whichever side asks first wins, and the gate does not open again for the other. Each half uses
// its own gate because the outcome sticks.
TEST(HandOverGate, TheGameAndTheHandOverExcludeEachOther) {
    HandOverGate beforeTheGame;
    EXPECT_TRUE(beforeTheGame.BeginHandOver());
    EXPECT_FALSE(beforeTheGame.CloseForTheGame()) << "the process is ending: no game window";

    HandOverGate inTheGame;
    EXPECT_TRUE(inTheGame.CloseForTheGame());
    EXPECT_FALSE(inTheGame.BeginHandOver()) << "an update must not end the game";
    // A refused hand-over changes nothing: asking again is refused again, and the game may still
    // go ahead as often as it asks.
    EXPECT_FALSE(inTheGame.BeginHandOver());
    EXPECT_TRUE(inTheGame.CloseForTheGame());
}

}  // namespace
