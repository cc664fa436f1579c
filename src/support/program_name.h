#pragma once
// The program's name as its boxes show it.
#include <string>

// The executable's file name without its folder and without its extension
// (the text after the last backslash, up to its last dot). The path is
// UTF-8, where a backslash byte is always a backslash: in the ANSI code
// page it can be the second byte of a character (誠, 運).
std::string ProgramNameOf(const std::string& executablePath);
