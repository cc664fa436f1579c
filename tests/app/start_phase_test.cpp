// Which window opens first.
#include "app/start_phase.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const std::string kLongestText = "http://login/?" + std::string(254 - 14, 'x');
const std::string kTooLongText = kLongestText + "y";
// These pointers borrow the strings' buffers, so the strings must stay defined above them and
// unchanged while the table is in use.
const char* const kLongest = kLongestText.c_str();
const char* const kTooLong = kTooLongText.c_str();

struct PhaseCase {
    const char* name;
    const char* firstUrl;
    std::vector<const char*> args;  // after the program name
    StartPhase::Window window;
    const char* url;
};

// The rows hold both sides of each limit: 2 against 3 bytes for firstUrl, 254 against 255 for the
// argument. An argument over the limit is expected to give an empty url, not a shortened one.
const PhaseCase kPhases[] = {
    {"no firstUrl, no argument", "", {}, StartPhase::kLauncher, ""},
    {"firstUrl of two bytes runs the launcher", "ab", {}, StartPhase::kLauncher, ""},
    {"firstUrl of three bytes runs the game", "a.b", {}, StartPhase::kGame, "a.b"},
    {"firstUrl wins over the argument", "http://g/play", {"http://login"}, StartPhase::kGame, "http://g/play"},
    {"argument is the launcher's start address", "", {"http://login"}, StartPhase::kLauncher, "http://login"},
    {"further arguments are ignored", "", {"first", "second"}, StartPhase::kLauncher, "first"},
    {"two-byte firstUrl with an argument", "xy", {"http://login"}, StartPhase::kLauncher, "http://login"},
    {"an argument of 254 bytes is kept whole", "", {kLongest}, StartPhase::kLauncher, kLongest},
    {"a longer argument opens the configured page", "", {kTooLong}, StartPhase::kLauncher, ""},
};

class Phases : public testing::TestWithParam<PhaseCase> {};

TEST_P(Phases, FollowFirstUrlThenTheCommandLine) {
    const PhaseCase& c = GetParam();
    std::vector<char*> argv{const_cast<char*>("Launcher.exe")};
    for (const char* arg : c.args) argv.push_back(const_cast<char*>(arg));
    argv.push_back(nullptr);
    // The count leaves out the closing null, as in main: two arguments make four entries and a
    // count of 3.
    StartPhase phase = ChooseStartPhase(c.firstUrl, int(argv.size() - 1), argv.data());
    EXPECT_EQ(phase.window, c.window) << c.name;
    EXPECT_EQ(phase.url, c.url) << c.name;
}

// With no name generator the cases are numbered from 0, so c.name in the failure text tells which
// row broke.
INSTANTIATE_TEST_SUITE_P(, Phases, testing::ValuesIn(kPhases));

}  // namespace
