#pragma once
// Which window the program opens first.
#include <cstddef>
#include <string>

struct StartPhase {
    enum Window { kLauncher, kGame };
    Window window;
    std::string url;  // the game page, or the launcher's start address ("" = configured page)
};

// The longest start address the launcher takes from the command line.
inline constexpr size_t kMostStartUrlLength = 254;

// A `firstUrl` longer than 2 bytes opens the game window there and ignores
// the command line; otherwise the launcher starts at the first argument.
StartPhase ChooseStartPhase(const char* firstUrl, int argc, char** argv);
