#pragma once
// Which window the program opens first.
#include <string>

struct StartPhase {
    enum Window { kLauncher, kGame };
    Window window;
    std::string url;  // the game page, or the launcher's start address ("" = configured page)
};

// A `firstUrl` longer than 2 bytes opens the game window there and ignores
// the command line; otherwise the launcher starts at the first argument.
StartPhase ChooseStartPhase(const char* firstUrl, int argc, char** argv);
