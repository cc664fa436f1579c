#pragma once
// The caption of the program's boxes.
#include <string>

// The running executable's file name without its extension, in the ANSI
// code page the boxes take.
std::string ProgramCaption();
