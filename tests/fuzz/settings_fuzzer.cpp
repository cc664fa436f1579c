// "config/cg.txt" of arbitrary bytes, packaged the way the program finds
// it (an archive behind an executable image), loaded and read.
#include <cstdint>
#include <cstring>
#include <memory>

#include "config/client_config.h"
#include "fuzz/fuzz_package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> package = MinimalImage();
    std::vector<uint8_t> zip = StoredZip("config/cg.txt", data, size);
    package.insert(package.end(), zip.begin(), zip.end());
    size_t length = package.size();
    auto owner = std::make_shared<std::vector<uint8_t>>(std::move(package));

    CClientConfig config;
    if (!config.OpenArchiveBytes(std::shared_ptr<const uint8_t>(owner, owner->data()), length)) __builtin_trap();
    if (!config.LoadIni("config/cg.txt")) return 0;
    bool linked = config.ReadSettings();

    // What the windows rely on: bounded lists, terminated fields, button
    // sizes only from pictures that exist.
    if (linked && (config.Links().empty() || config.Links().size() > size_t(kMostNumberedSections))) __builtin_trap();
    if (config.GamePics().size() > size_t(kMostNumberedSections) ||
        config.GameButtons().size() > size_t(kMostNumberedSections) ||
        config.Menus().size() > size_t(kMostNumberedSections))
        __builtin_trap();
    const GlobalSettings& s = config.Settings();
    if (std::strlen(s.title) >= sizeof s.title || std::strlen(s.sign) >= sizeof s.sign ||
        std::strlen(config.GameHeader()) >= 64)
        __builtin_trap();
    for (const GameButtonItem& button : config.GameButtons()) {
        if (std::strlen(button.url) >= sizeof button.url) __builtin_trap();
        bool named = button.image >= 1 && size_t(button.image) <= config.GamePics().size();
        if (!named && (button.width != 0 || button.height != 0)) __builtin_trap();
        if (named) config.GamePics()[size_t(button.image) - 1].PictureTop(2);
    }
    return 0;
}
