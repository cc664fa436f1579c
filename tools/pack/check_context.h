#pragma once
// What the checks of a deployment share: the configuration read from it,
// the keys the program asked for while reading it, the pictures decoded
// once each, and the findings so far.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/client_config.h"
#include "deployment_check.h"
#include "picture.h"
#include "settings_lines.h"

inline constexpr char kSettingsName[] = "config/cg.txt";

// "config/cg.txt [section]", and " key" when one is given.
std::string Where(const std::string& section, const std::string& key = "");
// A numbered section's name: "link%d" and 3 give "link3".
std::string Numbered(const char* format, int n);

class CheckContext {
public:
    CheckContext(CClientConfig& config, std::vector<Finding>& findings) : config(config), findings_(findings) {}

    CClientConfig& config;
    // Every key ReadSettings asked for, in its order.
    std::vector<CClientConfig::KeyRead> keysAsked;

    // The settings text's lines; findings at a section or key carry the
    // line that sets it (the last one, whose value the program reads).
    std::vector<SettingsLine> lines;
    void IndexLines(std::vector<SettingsLine> scanned);

    void Error(const std::string& where, const std::string& message) { Add(Finding::kError, where, message); }
    void WarnAt(int line, const std::string& where, const std::string& message) {
        findings_.push_back({Finding::kWarning, where, message, line});
    }
    void ErrorAt(int line, const std::string& where, const std::string& message) {
        findings_.push_back({Finding::kError, where, message, line});
    }
    // "missing (why)", with what the deployer most likely meant.
    std::string MissingMember(const std::string& name, const std::string& why) const;
    // Names of other members (the folder's files left out of the archive),
    // for the hint at a missing picture.
    std::vector<std::string> otherNames;
    void Warn(const std::string& where, const std::string& message) { Add(Finding::kWarning, where, message); }
    // A finding of rules shared with other tools, given the line of its key.
    void Report(const Finding& finding) { Add(finding.severity, finding.where, finding.message); }
    void Note(const std::string& where, const std::string& message) { Add(Finding::kNote, where, message); }

    // The member decoded as the program would decode it; null when it is
    // missing or broken (an error, saying `why` it is needed). Reported
    // once per member.
    const Picture* Decoded(const std::string& name, const std::string& why);

    // The value text of a key as written, or nothing when it is absent.
    std::optional<std::string> Written(const std::string& section, const char* key) const;

private:
    void Add(Finding::Severity severity, const std::string& where, const std::string& message);

    std::vector<Finding>& findings_;
    std::map<std::string, int> lineOf_;  // lower-case Where() -> line
    std::map<std::string, std::optional<Picture>> decoded_;
};

// "missing (why)", naming the member of `names` the deployer most likely meant.
std::string DescribeMissing(const std::string& name, const std::string& why, const std::vector<std::string>& names);

// The groups of checks, run in this order.
void CheckUnreadSettings(CheckContext& check);  // check_unread_settings.cpp
void CheckSettingValues(CheckContext& check);   // check_settings.cpp
void CheckLauncher(CheckContext& check);       // check_launcher.cpp
void CheckGameWindow(CheckContext& check);     // check_game_window.cpp
void CheckCaptions(CheckContext& check);       // check_captions.cpp

// The error of a text without [global], naming the head most likely meant
// as it ("[gloabl]"). In check_unread_settings.cpp.
void ReportNoGlobalSection(CheckContext& check);
