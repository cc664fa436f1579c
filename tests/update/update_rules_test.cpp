// Where the update server's files are, which version wins, where downloads
// go, and the hand-over batch file byte for byte.
#include "update/update_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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

// The batch's lines, for looking one up.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "every line ends in a line break";
    return lines;
}

TEST(HandOverBatch, ChecksEveryStepAndStartsTheProgramAtTheEnd) {
    std::vector<std::string> lines = Lines(HandOverBatch("C:\\Games\\Launcher.exe", "C:\\Games\\123Launcher.exe"));
    const std::vector<std::string> expected = {
        "@echo off",
        "setlocal DisableDelayedExpansion",
        "set tries=0",
        ":try",
        "ping 127.0.0.1 -n 2 -w 1000 > nul",
        "set /a tries=tries+1",
        "if exist \"C:\\\\Games\\\\Launcher_back_up.exe\" goto take",
        "copy /y \"C:\\\\Games\\\\Launcher.exe\" \"C:\\\\Games\\\\Launcher_back_up.part\" > nul",
        "if errorlevel 1 goto again",
        "rename \"C:\\\\Games\\\\Launcher_back_up.part\" \"Launcher_back_up.exe\"",
        "if not exist \"C:\\\\Games\\\\Launcher_back_up.exe\" goto again",
        ":take",
        "if exist \"C:\\\\Games\\\\Launcher_update.new\" goto replace",
        "rename \"C:\\\\Games\\\\123Launcher.exe\" \"Launcher_update.new\"",
        "if not exist \"C:\\\\Games\\\\Launcher_update.new\" goto again",
        ":replace",
        "attrib -r \"C:\\\\Games\\\\Launcher.exe\" > nul",
        "move /y \"C:\\\\Games\\\\Launcher_update.new\" \"C:\\\\Games\\\\Launcher.exe\" > nul",
        "if exist \"C:\\\\Games\\\\Launcher_update.new\" goto restore",
        "if exist \"C:\\\\Games\\\\Launcher.exe\" goto started",
        ":restore",
        "if not exist \"C:\\\\Games\\\\Launcher.exe\" rename \"C:\\\\Games\\\\Launcher_back_up.exe\" \"Launcher.exe\"",
        ":again",
        "if %tries% lss 10 goto try",
        ":started",
        "type nul > \"C:\\\\Games\\\\Launcher_update.end\"",
        "start \"\" \"C:\\\\Games\\\\Launcher.exe\"",
    };
    EXPECT_EQ(lines, expected);
}

TEST(HandOverBatch, NeverRenamesTheExecutableAway) {
    // Only a move over it replaces it; no line gives it another name.
    for (const std::string& line : Lines(HandOverBatch("C:\\G\\Launcher.exe", "C:\\G\\1Launcher.exe")))
        EXPECT_NE(line.rfind("rename \"C:\\\\G\\\\Launcher.exe\"", 0), 0u) << line;
}

TEST(HandOverBatch, QuotesBlanksAndDoublesShareBackslashes) {
    std::string batch = HandOverBatch("\\\\server\\My Games\\Star Game.exe", "\\\\server\\My Games\\9Star Game.exe");
    EXPECT_NE(batch.find("rename \"\\\\\\\\server\\\\My Games\\\\9Star Game.exe\" \"Launcher_update.new\"\n"),
              std::string::npos);
    EXPECT_NE(batch.find("rename \"\\\\\\\\server\\\\My Games\\\\Launcher_back_up.exe\" \"Star Game.exe\"\n"),
              std::string::npos);
    EXPECT_NE(batch.find("\nstart \"\" \"\\\\\\\\server\\\\My Games\\\\Star Game.exe\"\n"), std::string::npos);
}

TEST(HandOverBatch, DoublesPercentSignsInPathsButNotInItsOwnVariable) {
    // "D:\游戏 100%\Launcher.exe": a single "%" would start a variable name
    // and swallow the text up to the next one.
    std::string folder = "D:\\\xE6\xB8\xB8\xE6\x88\x8F 100%";
    std::string batch = HandOverBatch(folder + "\\Launcher.exe", folder + "\\7Launcher.exe");
    std::string written = "D:\\\\\xE6\xB8\xB8\xE6\x88\x8F 100%%\\\\";
    EXPECT_NE(batch.find("\nstart \"\" \"" + written + "Launcher.exe\"\n"), std::string::npos) << batch;
    EXPECT_NE(batch.find("\nrename \"" + written + "7Launcher.exe\" \"Launcher_update.new\"\n"), std::string::npos);
    EXPECT_NE(batch.find("\nif %tries% lss 10 goto try\n"), std::string::npos);
    EXPECT_EQ(batch.find("100%\\"), std::string::npos) << "no single % left in a path";
}

TEST(OwnDownloadName, IsDigitsThenTheExeUrlsFileName) {
    struct Case {
        const char* name;
        const char* downloadName;
        bool own;
    } cases[] = {
        {"2709152Launcher.exe", "Launcher.exe", true},
        {"1launcher.EXE", "Launcher.exe", true},  // file names ignore letter case
        {"Launcher.exe", "Launcher.exe", false},  // the program itself
        {"x2709152Launcher.exe", "Launcher.exe", false},
        {"27 Launcher.exe", "Launcher.exe", false},
        {"2709152Launcher.exe.bak", "Launcher.exe", false},
        {"2709152Other.exe", "Launcher.exe", false},
        {"2709152", "", false},  // no exeUrl: no download is the program's
        {"4294967295Launcher.exe", "Launcher.exe", true},  // the largest tick count
        {"12345678901Launcher.exe", "Launcher.exe", false},  // more digits than a tick count has
        // An exeUrl whose file name is no plain name: nothing of the
        // player's may be taken for a download.
        {"2024.exe", ".exe", false},
        {"2024exe", "exe", true},  // a plain name, if an odd one
        {"77.dll", "1.dll", false},
        {"71.dll", "1.dll", false},
        {"5_save.dat", "_save.dat", false},
        {"5my game.exe", "my game.exe", false},
        {"5Spiel\xC3\xA4.exe", "Spiel\xC3\xA4.exe", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsOwnDownloadName(c.name, c.downloadName), c.own) << c.name;
}

TEST(PlainDownloadName, IsALetterThenLettersDigitsDotsDashesAndUnderscores) {
    struct Case {
        const char* name;
        bool plain;
    } cases[] = {
        {"Launcher.exe", true}, {"my-game_2.0.exe", true}, {"x", true}, {"", false},      {".exe", false},
        {"1.dll", false},       {"-x.exe", false},         {"a b.exe", false}, {"a:b", false},   {"a*.exe", false},
        {"a\\b", false},          {"\xC3\xA4.exe", false},     {"a\x01.exe", false}, {"a%20.exe", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPlainDownloadName(c.name), c.plain) << c.name;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PlanLeftovers, RemovesExactlyTheProgramsOwnFiles) {
    LeftoverPlan plan = PlanLeftovers({{"Launcher.exe", 0},
                                       {"Launcher_back_up.exe", 900000},
                                       {"launcher_update.bat", 900000},
                                       {"Launcher_back_up.part", 0},
                                       {"Launcher_update.new", 0},
                                       {"2709152Launcher.exe", 0},
                                       {"2709153Launcher.exe", 0},
                                       {"save.dat", 0},
                                       {"Launcher.exe.bak", 0},
                                       {"12readme.txt", 0}},
                                      "Launcher.exe", "Launcher.exe");
    EXPECT_FALSE(plan.handOverUnderWay);
    EXPECT_TRUE(plan.skipUpdate) << "a hand-over ran since the last clean start";
    EXPECT_FALSE(plan.restoreAs);
    EXPECT_EQ(Sorted(plan.remove), Sorted({"Launcher_back_up.exe", "launcher_update.bat", "Launcher_back_up.part",
                                           "Launcher_update.new", "2709152Launcher.exe", "2709153Launcher.exe"}));
}

TEST(PlanLeftovers, DecidesWhetherThisRunMayUpdate) {
    struct Case {
        const char* name;
        std::vector<FolderEntry> entries;
        bool underWay;
        bool skipUpdate;
    } cases[] = {
        {"a clean folder", {{"Launcher.exe", 0}}, false, false},
        {"a download alone (the batch never ran)", {{"Launcher.exe", 0}, {"5Launcher.exe", 0}}, false, false},
        {"a batch that ended", {{"Launcher.exe", 0}, {"Launcher_update.bat", 1000}, {"Launcher_update.end", 0}},
         false, true},
        {"a batch that may still run", {{"Launcher.exe", 0}, {"Launcher_update.bat", kHandOverMostMs - 1}}, true,
         true},
        {"a batch cut off long ago", {{"Launcher.exe", 0}, {"Launcher_update.bat", kHandOverMostMs}}, false, true},
        {"an end mark alone", {{"Launcher.exe", 0}, {"Launcher_update.end", 0}}, false, true},
    };
    for (const Case& c : cases) {
        LeftoverPlan plan = PlanLeftovers(c.entries, "Launcher.exe", "Launcher.exe");
        EXPECT_EQ(plan.handOverUnderWay, c.underWay) << c.name;
        EXPECT_EQ(plan.skipUpdate, c.skipUpdate) << c.name;
        if (c.underWay) {
            EXPECT_TRUE(plan.remove.empty()) << c.name << ": nothing is touched";
        }
    }
}

TEST(AgeMs, CountsAFileFarAheadOfTheClockAsLongWritten) {
    const uint64_t now = 133000000000000000ull, ms = 10000;  // 100 ns units
    struct Case {
        const char* name;
        uint64_t written;
        uint64_t age;
    } cases[] = {
        {"written now", now, 0},
        {"two seconds ago", now - 2000 * ms, 2000},
        {"a second ahead (clocks a little apart)", now + 1000 * ms, 0},
        {"just within the limit ahead", now + kHandOverMostMs * ms, 0},
        {"an hour ahead (a clock set back)", now + 3600 * 1000 * ms, UINT64_MAX},
    };
    for (const Case& c : cases) EXPECT_EQ(AgeMs(now, c.written), c.age) << c.name;
    // So a batch written an hour "ahead" never stands for one still at work.
    LeftoverPlan plan = PlanLeftovers({{"Launcher.exe", 0}, {"Launcher_update.bat", AgeMs(now, now + 3600 * 1000 * ms)}},
                                      "Launcher.exe", "Launcher.exe");
    EXPECT_FALSE(plan.handOverUnderWay);
    EXPECT_EQ(plan.remove, std::vector<std::string>{"Launcher_update.bat"});
}

TEST(PlanLeftovers, PutsAMissingExecutableBackFromTheBackup) {
    // An earlier version's batch renamed the program away and could not
    // move the download in; the player started the backup.
    LeftoverPlan started = PlanLeftovers(
        {{"Launcher_back_up.exe", 900000}, {"Launcher_update.bat", 900000}, {"77Launcher.exe", 0}},
        "Launcher_back_up.exe", "Launcher.exe");
    EXPECT_EQ(started.restoreAs, std::optional<std::string>("Launcher.exe"));
    EXPECT_EQ(Sorted(started.remove), Sorted({"Launcher_update.bat", "77Launcher.exe"}));

    // A program elsewhere whose working folder holds a backup: that backup
    // is no program of this folder's, and goes.
    LeftoverPlan other = PlanLeftovers({{"Launcher_back_up.exe", 0}}, "Launcher.exe", "Launcher.exe");
    EXPECT_FALSE(other.restoreAs);
    EXPECT_EQ(other.remove, std::vector<std::string>{"Launcher_back_up.exe"});

    LeftoverPlan taken = PlanLeftovers({{"Launcher_back_up.exe", 0}, {"launcher.EXE", 0}}, "Launcher_back_up.exe",
                                       "Launcher.exe");
    EXPECT_FALSE(taken.restoreAs) << "the name is taken";
}

TEST(VersionLine, ReadsTheVersionAsTheDeployerWroteIt) {
    struct Case {
        const char* name;
        std::string text;
        const char* line;
    } cases[] = {
        {"plain", "2.0\r\n", "2.0"},
        {"UTF-8 mark", "\xEF\xBB\xBF" "2.0\r\n", "2.0"},
        {"UTF-16 little-endian", std::string("\xFF\xFE" "2\0.\0" "1\0\r\0\n\0", 12), "2.1"},
        {"UTF-16 big-endian", std::string("\xFE\xFF\0" "2\0.\0" "1", 8), "2.1"},
        {"blank lines first", "\r\n  \n\r\n1.10\r\n", "1.10"},
        {"mark and blank lines", "\xEF\xBB\xBF\n\n3.4", "3.4"},
        {"nothing", "", ""},
        {"blank lines only", "\r\n\r\n", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(VersionLine(c.text), c.line) << c.name;
    // 1.05 reads as minor 5: the same as 1.5, older than 1.10.
    EXPECT_FALSE(IsNewer(ParseVersion(VersionLine("1.05")), ParseVersion("1.5")));
    EXPECT_TRUE(IsNewer(ParseVersion(VersionLine("1.10")), ParseVersion("1.05")));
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
