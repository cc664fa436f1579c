// One table of cg.txt keys (src/config/settings_keys.h) serves the
// program's reader, pack's checks and the README: the reader asks for
// exactly its keys with its defaults, and the README's tables list exactly
// its keys with their defaults and field widths. A key added, dropped or
// given another default or width fails here until all three agree.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <regex>
#include <string>

#include "config/settings_keys.h"
#include "deployment_copy.h"

namespace {

struct ReadmeKey {
    std::string defaultText;
    int bytes = 0;  // "(N bytes)" in its meaning: the text the field holds
};

// "section key" -> default and width, as the README's "For deployers" tables give them.
std::map<std::string, ReadmeKey> ReadmeTables() {
    std::ifstream in(README);
    EXPECT_TRUE(in) << README;
    std::map<std::string, ReadmeKey> keys;
    const std::regex heading("^#### `\\[([^\\]]+)\\]`");
    const std::regex code("`([A-Za-z]+)([0-9]*)`");
    const std::regex width("\\(([0-9]+) bytes\\)");
    std::string line, section;
    bool deployers = false;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) deployers = line == "## For deployers";
        std::smatch found;
        if (!deployers) continue;
        if (std::regex_search(line, found, heading)) section = found[1];
        if (section.empty() || line.rfind("| `", 0) != 0) continue;
        // | `key`, `key` | default | meaning |, or | `key1` … `key8` | ...
        std::string cells = line.substr(2);
        std::string keyCell = cells.substr(0, cells.find(" | "));
        std::string rest = cells.substr(keyCell.size() + 3);
        ReadmeKey entry;
        entry.defaultText = rest.substr(0, rest.find(" | "));
        const std::string meaning = rest.substr(entry.defaultText.size());
        if (std::regex_search(meaning, found, width)) entry.bytes = std::stoi(found[1]);
        std::string& text = entry.defaultText;
        if (text.size() >= 2 && text.front() == '"') text = text.substr(1, text.size() - 2);
        std::vector<std::pair<std::string, std::string>> names;  // name, number
        for (auto it = std::sregex_iterator(keyCell.begin(), keyCell.end(), code); it != std::sregex_iterator(); ++it)
            names.push_back({(*it)[1], (*it)[2]});
        if (keyCell.find("…") != std::string::npos && names.size() == 2 && names[0].first == names[1].first) {
            for (int n = std::stoi(names[0].second); n <= std::stoi(names[1].second); ++n)
                keys[section + " " + names[0].first + std::to_string(n)] = entry;
        } else {
            for (const auto& [name, number] : names) keys[section + " " + name + number] = entry;
        }
    }
    return keys;
}

TEST(SettingsTable, IsWhatTheProgramReadsWithItsDefaults) {
    std::set<std::string> read;
    for (const CClientConfig::KeyRead& key : KeysTheProgramReads()) {
        const std::string section = SectionFormat(key.section);
        read.insert(section + " " + key.key);
        const SettingKey* entry = FindSettingKey(section, key.key);
        if (!entry) {
            ADD_FAILURE() << "[" << section << "] " << key.key << " is read but not in the settings table";
            continue;
        }
        EXPECT_EQ(entry->defaultText, key.defaultText) << "[" << section << "] " << key.key;
        EXPECT_EQ(entry->kind == SettingKind::kNumber, key.number) << "[" << section << "] " << key.key;
    }
    for (const SettingKey& entry : kSettingKeys)
        EXPECT_TRUE(read.count(std::string(entry.section) + " " + entry.key))
            << "[" << entry.section << "] " << entry.key << " is in the table but the program does not read it";
}

TEST(Readme, ListsEveryKeyOfTheSettingsTableWithItsDefaultAndWidth) {
    std::map<std::string, ReadmeKey> readme = ReadmeTables();
    ASSERT_FALSE(readme.empty()) << "no tables found under \"## For deployers\"";
    std::set<std::string> table;
    for (const SettingKey& entry : kSettingKeys) {
        const std::string key = std::string(entry.section) + " " + entry.key;
        table.insert(key);
        auto listed = readme.find(key);
        if (listed == readme.end()) {
            ADD_FAILURE() << "[" << key << "] is read by the program but missing from the README";
            continue;
        }
        EXPECT_EQ(listed->second.defaultText, entry.defaultText) << "[" << key << "]: the README's default";
        EXPECT_EQ(listed->second.bytes, entry.width ? int(entry.width) - 1 : 0)
            << "[" << key << "]: the README's \"(N bytes)\"";
    }
    for (const auto& [key, listed] : readme)
        EXPECT_TRUE(table.count(key)) << "[" << key << "] is in the README but the program does not read it";
}

}  // namespace
