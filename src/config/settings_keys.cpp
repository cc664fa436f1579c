#include "config/settings_keys.h"

#include <cctype>
#include <stdexcept>
#include <string>

const char* SettingSectionFormat(std::string_view section) {
    for (const NumberedSection& numbered : kNumberedSections) {
        std::string_view format = numbered.format;
        std::string_view prefix = format.substr(0, format.find("%d"));
        if (section.size() > prefix.size() && section.substr(0, prefix.size()) == prefix &&
            section.find_first_not_of("0123456789", prefix.size()) == std::string_view::npos)
            return numbered.format;
    }
    return "global";
}

const char* SettingDefault(std::string_view section, std::string_view key) {
    if (const SettingKey* entry = FindSettingKey(SettingSectionFormat(section), key)) return entry->defaultText;
    // A key the table lacks is a fault of the program, found by its first read.
    throw std::logic_error("the settings table has no [" + std::string(section) + "] " + std::string(key));
}
