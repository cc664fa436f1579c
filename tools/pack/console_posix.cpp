/*
 * Hands the arguments on unchanged, as UTF-8 already, and leaves the console alone.
 */
#include "console.h"

std::vector<std::string> Utf8Arguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;
