// Cutting a page call's argument text, over arbitrary text.
#include <cstdint>
#include <string>

#include "browser/script_arguments.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);  // cut at its first zero, as C text
    std::vector<std::string> pieces = SplitScriptArguments(text.c_str());
    if (pieces.size() > 8) __builtin_trap();
    for (const std::string& piece : pieces)
        if (piece.empty() || piece.find(',') != std::string::npos || piece.size() > size) __builtin_trap();
    return 0;
}
