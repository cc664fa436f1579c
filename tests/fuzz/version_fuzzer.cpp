// The update check's text rules over arbitrary text: the version file's
// first line, version parsing and comparison, and the addresses and paths
// made from the settings.
#include <cstdint>
#include <string>

#include "update/update_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string line = FirstLine(text);
    if (line.size() > 126 || line.find_first_of("\r\n") != std::string::npos) __builtin_trap();

    Version server = ParseVersion(line);
    Version current = ParseVersion("1.9");
    // Newer is a strict order: never both ways, never against itself.
    if ((IsNewer(server, current) && IsNewer(current, server)) || IsNewer(server, server)) __builtin_trap();

    std::string url = BuildServerUrl(text, 80, "/" + line);
    std::string name = UrlFileName(url);
    if (name.find_first_of("/\\") != std::string::npos) __builtin_trap();
    if (std::optional<std::string> path = DownloadPath("C:\\Games", 4711, url))
        if (path->size() > kMostPathLength) __builtin_trap();
    HandOverBatch("C:\\Games\\Launcher.exe", "C:\\Games\\" + name);
    return 0;
}
