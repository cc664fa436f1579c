#include "app/start_phase.h"

#include <cstring>

StartPhase ChooseStartPhase(const char* firstUrl, int argc, char** argv) {
    if (std::strlen(firstUrl) > 2) return {StartPhase::kGame, firstUrl};
    if (argc > 1 && argv[1]) return {StartPhase::kLauncher, argv[1]};
    return {StartPhase::kLauncher, ""};
}
