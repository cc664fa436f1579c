// The README's tables of cg.txt keys are the keys the program reads, with
// the defaults it reads them with: a key added, dropped or given another
// default in ReadSettings fails here until the README says so.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "deployment_copy.h"

namespace {

// "section key" -> default, as the README's "For deployers" tables give them.
std::map<std::string, std::string> ReadmeTables() {
    std::ifstream in(README);
    EXPECT_TRUE(in) << README;
    std::map<std::string, std::string> keys;
    const std::regex heading("^#### `\\[([^\\]]+)\\]`");
    const std::regex code("`([A-Za-z]+)([0-9]*)`");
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
        std::string defaultText = rest.substr(0, rest.find(" | "));
        if (defaultText.size() >= 2 && defaultText.front() == '"') defaultText = defaultText.substr(1, defaultText.size() - 2);
        std::vector<std::pair<std::string, std::string>> names;  // name, number
        for (auto it = std::sregex_iterator(keyCell.begin(), keyCell.end(), code); it != std::sregex_iterator(); ++it)
            names.push_back({(*it)[1], (*it)[2]});
        if (keyCell.find("…") != std::string::npos && names.size() == 2 && names[0].first == names[1].first) {
            for (int n = std::stoi(names[0].second); n <= std::stoi(names[1].second); ++n)
                keys[section + " " + names[0].first + std::to_string(n)] = defaultText;
        } else {
            for (const auto& [name, number] : names) keys[section + " " + name + number] = defaultText;
        }
    }
    return keys;
}

TEST(Readme, ListsEveryKeyTheProgramReadsWithItsDefault) {
    std::map<std::string, std::string> readme = ReadmeTables();
    ASSERT_FALSE(readme.empty()) << "no tables found under \"## For deployers\"";
    std::map<std::string, std::string> program;
    for (const CClientConfig::KeyRead& read : KeysTheProgramReads())
        program[SectionFormat(read.section) + " " + read.key] = read.defaultText;
    for (const auto& [key, defaultText] : program) {
        auto listed = readme.find(key);
        if (listed == readme.end())
            ADD_FAILURE() << "[" << key << "] is read by the program but missing from the README";
        else
            EXPECT_EQ(listed->second, defaultText) << "[" << key << "]: the README's default";
    }
    for (const auto& [key, defaultText] : readme)
        EXPECT_TRUE(program.count(key)) << "[" << key << "] is in the README but the program does not read it";
}

}  // namespace
