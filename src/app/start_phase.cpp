#include "app/start_phase.h"

#include <cstring>

StartPhase ChooseStartPhase(const char* firstUrl, int argc, char** argv) {
    if (std::strlen(firstUrl) > 2) return {StartPhase::kGame, firstUrl};
    // The launcher keeps at most 254 bytes of a start address; a longer one
    // would be a cut, wrong address: the configured page opens instead.
    if (argc > 1 && argv[1] && std::strlen(argv[1]) <= kMostStartUrlLength) return {StartPhase::kLauncher, argv[1]};
    return {StartPhase::kLauncher, ""};
}
