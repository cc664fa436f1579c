// One table of cg.txt keys (src/config/settings_keys.h) serves the
// program's reader, pack's checks and the README: the reader asks for
// exactly its keys with its defaults, and the README's tables list exactly
// its keys with their defaults, kinds, ranges and field widths. A key
// added, dropped or given another default, kind, range or width fails here
// until all three agree.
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
    std::string defaultText;  // without its quotes
    bool quoted = false;      // whether the README writes the default quoted
    std::string value;        // the "Value" column: "number 1 … 65535", "text of 63 bytes", "list"
    std::string row;          // the whole row, for the messages
};

// "section key" -> default and value, as the README's "For deployers" tables give them.
std::map<std::string, ReadmeKey> ReadmeTables() {
    std::ifstream in(README);
    EXPECT_TRUE(in) << README;
    std::map<std::string, ReadmeKey> keys;
    const std::regex heading("^#### `\\[([^\\]]+)\\]`");
    const std::regex code("`([A-Za-z]+)([0-9]*)`");
    std::string line, section;
    bool deployers = false;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) deployers = line == "## For deployers";
        std::smatch found;
        if (!deployers) continue;
        if (std::regex_search(line, found, heading)) section = found[1];
        if (section.empty()) continue;
        if (line.rfind("| Key |", 0) == 0) {
            EXPECT_EQ(line, "| Key | Default | Value | Meaning |") << "the columns of the [" << section << "] table";
        }
        if (line.rfind("| `", 0) != 0) continue;
        // | `key`, `key` | default | value | meaning |, or | `key1` … `key8` | ...
        std::vector<std::string> cells;
        for (size_t at = 2; at < line.size();) {
            size_t end = line.find(" | ", at);
            if (end == std::string::npos) end = line.size();
            cells.push_back(line.substr(at, end - at));
            at = end + 3;
        }
        if (cells.size() < 4) {
            ADD_FAILURE() << "a row of the [" << section << "] table without its four columns: " << line;
            continue;
        }
        const std::string& keyCell = cells[0];
        ReadmeKey entry{cells[1], false, cells[2], line};
        std::string& text = entry.defaultText;
        entry.quoted = text.size() >= 2 && text.front() == '"' && text.back() == '"';
        if (entry.quoted) text = text.substr(1, text.size() - 2);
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

// The "Value" column a key of the table has: its kind, and a number's
// range or a text's bytes.
std::string ValueText(const SettingKey& entry) {
    switch (entry.kind) {
    case SettingKind::kNumber:
        if (entry.least == kAnyNumber && entry.most == kAnyNumberUpTo) return "number";
        if (entry.most == kAnyNumberUpTo) return "number from " + std::to_string(entry.least);
        if (entry.least == kAnyNumber) return "number up to " + std::to_string(entry.most);
        return "number " + std::to_string(entry.least) + " … " + std::to_string(entry.most);
    case SettingKind::kText:
        return entry.width ? "text of " + std::to_string(entry.width - 1) + " bytes" : "text";
    case SettingKind::kList:
        return "list";
    }
    return "";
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

// Both ways: every key of the table is in the README with the default,
// kind, range and width the table gives it, and every key of the README is
// in the table.
TEST(Readme, ListsEveryKeyOfTheSettingsTableWithItsDefaultKindRangeAndWidth) {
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
        EXPECT_EQ(listed->second.value, ValueText(entry)) << "[" << key << "]: the README's kind, range or width";
    }
    for (const auto& [key, listed] : readme)
        EXPECT_TRUE(table.count(key)) << "[" << key << "] is in the README but the program does not read it";
}

// A number's default is written bare, a text's and a list's quoted.
TEST(Readme, WritesEachDefaultAsItsKindIsWritten) {
    int rows = 0;
    for (const auto& [key, listed] : ReadmeTables()) {
        const size_t space = key.find(' ');
        const SettingKey* entry = FindSettingKey(key.substr(0, space), key.substr(space + 1));
        if (!entry) continue;  // told by the test above
        ++rows;
        EXPECT_EQ(listed.quoted, entry->kind != SettingKind::kNumber) << listed.row;
    }
    EXPECT_GE(rows, 50);
}

}  // namespace
