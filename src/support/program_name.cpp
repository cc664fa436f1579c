/*
 * Cuts a path to its bare name; a missing backslash or dot cuts nothing.
 */
#include "support/program_name.h"

std::string ProgramNameOf(const std::string& executablePath) {
    std::string name = executablePath.substr(executablePath.rfind('\\') + 1);
    return name.substr(0, name.rfind('.'));
}
