/*
 * Follows the offset stored at 0x3C to the PE signature and the machine field behind it.
 */
#include "executable_machine.h"

#include <cstdio>

std::string ExecutableMachineName(const uint8_t* file, size_t size) {
    auto read = [&](size_t at, size_t bytes, uint32_t& value) {
        // Subtracting after the first test keeps a huge offset from wrapping around.
        if (at > size || size - at < bytes) return false;
        value = 0;
        // Little-endian, last byte first: 64 86 gives 0x8664.
        for (size_t i = bytes; i-- > 0;) value = value << 8 | file[at + i];
        return true;
    };
    uint32_t ntHeaders = 0, signature = 0, machine = 0;
    if (!read(0x3C, 4, ntHeaders) || !read(ntHeaders, 4, signature) || signature != 0x00004550 ||
        !read(size_t(ntHeaders) + 4, 2, machine))
        return "";
    if (machine == 0x14C) return "i686";
    if (machine == 0x8664) return "x86_64";
    char other[32];
    std::snprintf(other, sizeof other, "machine 0x%04X", unsigned(machine));
    return other;
}
