#include "deployment_diff.h"

#include <map>
#include <set>
#include <stdexcept>

#include "check_context.h"
#include "config/zip_reader.h"
#include "settings_encoding.h"
#include "settings_lines.h"

namespace {

struct Setting {
    std::string shown;  // "[section] key", as the text writes it
    std::string value;
    size_t order;       // first seen: the differences follow the text
};

// The values the program reads: names without regard to case, the later of
// two equal keys.
std::map<std::string, Setting> SettingsOf(const std::vector<ArchiveMember>& members) {
    std::map<std::string, Setting> settings;
    for (const ArchiveMember& member : members) {
        if (member.name != kSettingsName) continue;
        std::string_view text(reinterpret_cast<const char*>(member.bytes.data()), member.bytes.size());
        for (const SettingsLine& line : ScanSettingsLines(text)) {
            if (line.kind != SettingsLine::kKey) continue;
            const std::string id = LowerCase(line.section) + "\n" + LowerCase(line.key);
            auto [it, added] = settings.emplace(id, Setting{"[" + line.section + "] " + line.key, line.value,
                                                            settings.size()});
            if (!added) it->second.value = line.value;
        }
    }
    return settings;
}

std::string Quoted(const std::string& gbk) { return "\"" + DisplayText(gbk) + "\""; }

}  // namespace

std::vector<ArchiveMember> ArchiveMembers(const std::vector<uint8_t>& archive) {
    ZipReader reader;
    if (!reader.Open(archive.data(), archive.size())) throw std::runtime_error("not a ZIP archive");
    std::vector<ArchiveMember> members;
    for (const std::string& name : reader.Names()) {
        if (!name.empty() && name.back() == '/') continue;
        std::optional<std::vector<uint8_t>> bytes = reader.Read(name);
        if (!bytes) throw std::runtime_error("the member " + name + " is damaged");
        members.push_back({name, std::move(*bytes)});
    }
    return members;
}

std::vector<std::string> DiffDeployments(const std::vector<ArchiveMember>& a, const std::vector<ArchiveMember>& b) {
    std::map<std::string, Setting> before = SettingsOf(a), after = SettingsOf(b);
    std::map<size_t, std::string> settingLines;  // in the order of the first text, then the second's additions
    for (const auto& [id, setting] : before) {
        auto other = after.find(id);
        if (other == after.end())
            settingLines[setting.order] = setting.shown + ": only in the first (" + Quoted(setting.value) + ")";
        else if (other->second.value != setting.value)
            settingLines[setting.order] =
                setting.shown + ": " + Quoted(setting.value) + " in the first, " + Quoted(other->second.value) +
                " in the second";
    }
    for (const auto& [id, setting] : after)
        if (!before.count(id))
            settingLines[before.size() + setting.order] =
                setting.shown + ": only in the second (" + Quoted(setting.value) + ")";
    std::vector<std::string> lines;
    for (const auto& [order, line] : settingLines) lines.push_back("settings " + line);

    std::map<std::string, const ArchiveMember*> first, second;
    for (const ArchiveMember& m : a) first[m.name] = &m;
    for (const ArchiveMember& m : b) second[m.name] = &m;
    // A member of one that the other names in other letters' case is one
    // member renamed, told once: the program asks for names exactly.
    std::map<std::string, std::vector<std::string>> renamedTo;  // lower case -> the second's names not in the first
    for (const auto& [name, member] : second)
        if (!first.count(name)) renamedTo[LowerCase(name)].push_back(name);
    std::set<std::string> paired;  // names of the second told with the first's
    auto sizes = [](const ArchiveMember& one, const ArchiveMember& other) {
        return std::to_string(one.bytes.size()) + " bytes in the first, " + std::to_string(other.bytes.size()) +
               " in the second";
    };
    for (const auto& [name, member] : first) {
        auto other = second.find(name);
        if (other != second.end()) {
            if (name != kSettingsName && other->second->bytes != member->bytes)
                lines.push_back("member " + name + ": differs (" + sizes(*member, *other->second) + ")");
            continue;
        }
        std::vector<std::string>& candidates = renamedTo[LowerCase(name)];
        if (candidates.empty()) {
            lines.push_back("member " + name + ": only in the first");
            continue;
        }
        const std::string renamed = candidates.front();
        candidates.erase(candidates.begin());
        paired.insert(renamed);
        const ArchiveMember& now = *second[renamed];
        lines.push_back("member " + name + ": named " + renamed +
                        " in the second, in other letters' case (the program asks for each name exactly)" +
                        (now.bytes == member->bytes ? std::string() : ", and differs (" + sizes(*member, now) + ")"));
    }
    for (const auto& [name, member] : second)
        if (!first.count(name) && !paired.count(name)) lines.push_back("member " + name + ": only in the second");
    return lines;
}
