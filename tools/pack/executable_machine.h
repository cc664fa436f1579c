#pragma once
// The machine a Windows executable is built for, from its PE header: a
// client runs only executables of its own machine, so publishing one of
// another hands every player a program that cannot start.
#include <cstddef>
#include <cstdint>
#include <string>

// The name of the file header's machine field: "i686" (0x14C), "x86_64"
// (0x8664), "machine 0x<hex>" for any other, "" when the file is no PE file.
std::string ExecutableMachineName(const uint8_t* file, size_t size);
