#pragma once
// Starting a program as a new, independent process.
#include <string>

// The full path of the running executable.
std::wstring OwnExecutablePath();

// Starts `path` with the command line: the path in quotation marks (blanks
// in it can never make the system start another program), then, when
// `argument` is not empty, two blanks and the argument (ANSI code page).
// The new process is not waited for; false when it could not start.
bool StartProgram(const std::wstring& path, const std::string& argument = "");
