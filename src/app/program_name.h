#pragma once
// The program's name as its boxes show it.
#include <string>

// The executable's file name without its folder and without its extension
// (the text after the last backslash, up to its last dot).
std::string ProgramNameOf(const std::string& executablePath);
