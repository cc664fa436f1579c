// Settings the program never reads: unknown keys and sections, keys in a
// section that does not take them or before any section, sections beyond
// their count, and sections and keys given twice (the reader merges the
// sections and keeps the later value). Each names its line; an unknown
// name close to a known one names that one.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "check_context.h"
#include "config/settings_keys.h"
#include "settings_encoding.h"

namespace {

// Letters inserted, dropped, changed or two neighbours swapped.
size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// The known name nearest to `name` (letter case aside), when it is close
// enough to be a slip of the keyboard.
std::optional<std::string> Nearest(const std::string& name, const std::vector<std::string>& known) {
    const std::string lower = LowerCase(name);
    const size_t most = std::clamp<size_t>(lower.size() / 3, 1, 2);
    std::optional<std::string> best;
    size_t bestDistance = most + 1;
    for (const std::string& candidate : known) {
        size_t distance = EditDistance(lower, LowerCase(candidate));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    return best;
}

std::string Prefix(const char* format) {
    std::string text = format;
    return text.substr(0, text.find("%d"));
}

// What a section head names, as the reader sees it.
struct SectionKind {
    const char* format = nullptr;  // "global" or a numbered format; null: a section the program never asks for
    int number = 0;
};

SectionKind Classify(const std::string& section) {
    const std::string lower = LowerCase(section);
    if (lower == "global") return {"global", 0};
    for (const NumberedSection& numbered : kNumberedSections) {
        const std::string prefix = LowerCase(Prefix(numbered.format));
        if (lower.size() <= prefix.size() || lower.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = lower.substr(prefix.size());
        // The reader asks for "link1", never "link01".
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits[0] == '0' || digits.size() > 9)
            continue;
        return {numbered.format, std::stoi(digits)};
    }
    return {};
}

const char* CountKeyOf(const char* format) {
    for (const NumberedSection& numbered : kNumberedSections)
        if (std::string(numbered.format) == format) return numbered.countKey;
    return nullptr;
}

std::vector<std::string> KeysOf(const std::string& format) {
    std::vector<std::string> keys;
    for (const SettingKey& entry : kSettingKeys)
        if (format == entry.section) keys.push_back(entry.key);
    return keys;
}

// The sections of the table that take a key, as the README names them.
std::string SectionsTaking(const std::string& key) {
    std::string sections;
    for (const SettingKey& entry : kSettingKeys)
        if (LowerCase(key) == LowerCase(entry.key) && sections.find(entry.section) == std::string::npos)
            sections += std::string(sections.empty() ? "" : " and ") + "[" + entry.section + "]";
    return sections;
}

class UnreadSettingsCheck {
public:
    explicit UnreadSettingsCheck(CheckContext& check) : check_(check) {}

    void Run() {
        std::vector<const SettingsLine*> beforeAnySection;
        for (const SettingsLine& line : check_.lines) {
            if (line.kind == SettingsLine::kSection)
                Section(line);
            else if (line.section.empty())
                beforeAnySection.push_back(&line);
            else
                Key(line);
        }
        if (!beforeAnySection.empty()) {
            std::string keys;
            for (const SettingsLine* line : beforeAnySection)
                keys += std::string(keys.empty() ? "" : ", ") + "\"" + line->key + "\"";
            check_.WarnAt(beforeAnySection.front()->line, kSettingsName,
                          keys + (beforeAnySection.size() > 1 ? " lie" : " lies") +
                              " before any section head: the program never reads " +
                              (beforeAnySection.size() > 1 ? "them" : "it") +
                              "; [global] keys go below the line \"[global]\"");
        }
    }

private:
    // Whether the program reads the section; reported once, at its head.
    bool Read(const SectionKind& kind) const {
        if (!kind.format) return false;
        if (kind.number == 0) return true;
        return kind.number <= check_.config.GetCount(CountKeyOf(kind.format));
    }

    void Section(const SettingsLine& line) {
        const std::string lower = LowerCase(line.section);
        const SectionKind kind = Classify(line.section);
        auto [first, isFirst] = heads_.emplace(lower, line.line);
        if (!isFirst) {
            if (Read(kind))
                check_.WarnAt(line.line, Where(line.section),
                              "given a second time (first at line " + std::to_string(first->second) +
                                  "): the program reads both as one section, and of a key set in both the later "
                                  "value wins");
            return;
        }
        if (!kind.format) {
            // A numbered section's name with a number the reader never builds: 0, or leading zeros.
            for (const NumberedSection& numbered : kNumberedSections) {
                const std::string prefix = LowerCase(Prefix(numbered.format));
                if (lower.size() > prefix.size() && lower.compare(0, prefix.size(), prefix) == 0 &&
                    lower.find_first_not_of("0123456789", prefix.size()) == std::string::npos) {
                    check_.WarnAt(line.line, Where(line.section),
                                  std::string("the program never reads it: it asks for [") + Prefix(numbered.format) +
                                      "1], [" + Prefix(numbered.format) + "2] and on, numbers without leading zeros");
                    return;
                }
            }
            std::vector<std::string> known = {"global"};
            for (const NumberedSection& numbered : kNumberedSections) {
                const std::string prefix = Prefix(numbered.format);
                // The same number, so "[lnk3]" suggests "[link3]".
                size_t digits = line.section.find_first_of("0123456789");
                known.push_back(prefix + (digits == std::string::npos ? "1" : line.section.substr(digits)));
            }
            std::optional<std::string> nearest = Nearest(line.section, known);
            check_.WarnAt(line.line, Where(line.section),
                          "unknown section: the program never reads it" +
                              (nearest ? "; did you mean [" + *nearest + "]?" : std::string()));
        } else if (!Read(kind)) {
            const char* countKey = CountKeyOf(kind.format);
            check_.WarnAt(line.line, Where(line.section),
                          std::string("beyond ") + countKey + " (" +
                              std::to_string(check_.config.GetCount(countKey)) +
                              "): the program never reads it; raise " + countKey + " to use it");
        }
    }

    void Key(const SettingsLine& line) {
        const SectionKind kind = Classify(line.section);
        if (!Read(kind)) return;  // told at the section's head
        const std::string where = Where(line.section, line.key);
        const std::vector<std::string> keys = KeysOf(kind.format);
        const bool known = std::any_of(keys.begin(), keys.end(),
                                       [&](const std::string& key) { return LowerCase(key) == LowerCase(line.key); });
        if (!known) {
            const std::string elsewhere = SectionsTaking(line.key);
            if (!elsewhere.empty()) {
                check_.WarnAt(line.line, where,
                              "\"" + line.key + "\" is a key of " + elsewhere + ": [" + line.section +
                                  "] does not take it, so the program never reads it here");
            } else if (std::optional<std::string> nearest = Nearest(line.key, keys)) {
                check_.WarnAt(line.line, where, "`" + line.key + "`: unknown key; did you mean `" + *nearest + "`?");
            } else {
                check_.WarnAt(line.line, where,
                              "`" + line.key + "`: unknown key: the program never reads it in [" + line.section + "]");
            }
            return;
        }
        const std::string id = LowerCase(line.section) + " " + LowerCase(line.key);
        auto [first, isFirst] = keys_.emplace(id, line.line);
        if (!isFirst) {
            check_.WarnAt(line.line, where,
                          "set again (line " + std::to_string(first->second) + " set it before): this later value, \"" +
                              DisplayText(line.value) + "\", is the one the program reads");
            first->second = line.line;
        }
    }

    CheckContext& check_;
    std::map<std::string, int> heads_;  // lower-case section -> line of its first head
    std::map<std::string, int> keys_;   // lower-case "section key" -> line it was last set on
};

}  // namespace

void CheckUnreadSettings(CheckContext& check) { UnreadSettingsCheck(check).Run(); }

void ReportNoGlobalSection(CheckContext& check) {
    const std::string missing = "no [global] section: the program reads none of its keys and ends without a window";
    // A head meant as [global] but mistyped: name it, at its line.
    for (const SettingsLine& line : check.lines) {
        if (line.kind != SettingsLine::kSection || Classify(line.section).format) continue;
        if (Nearest(line.section, {"global"})) {
            check.ErrorAt(line.line, Where(line.section),
                          missing + "; [" + line.section + "] is nearest: name it [global]");
            return;
        }
    }
    check.Error(kSettingsName, missing + "; start the text with a line \"[global]\"");
}
