#include "deployment_check.h"

#include <algorithm>
#include <cstdio>

#include "check_context.h"
#include "config/pe_image.h"
#include "config/startup_messages.h"
#include "picture_codec.h"
#include "update_settings.h"

// Where("global", "linkCount") gives the settings name followed by " [global] linkCount"; an empty
// key names the section alone.
std::string Where(const std::string& section, const std::string& key) {
    std::string where = std::string(kSettingsName) + " [" + section + "]";
    return key.empty() ? where : where + " " + key;
}

// The format must take exactly one int. A result longer than 31 characters is cut, not overrun.
std::string Numbered(const char* format, int n) {
    char name[32];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

std::string Located(const Finding& finding) {
    if (finding.line <= 0) return finding.where;
    size_t file = std::min(finding.where.find(" ["), finding.where.size());
    return finding.where.substr(0, file) + " line " + std::to_string(finding.line) + finding.where.substr(file);
}

void CheckContext::IndexLines(std::vector<SettingsLine> scanned) {
    lines = std::move(scanned);
    for (const SettingsLine& line : lines) {
        std::string where = LowerCase(line.kind == SettingsLine::kSection ? Where(line.section)
                                                                          : Where(line.section, line.key));
        // A section given twice is found at its first head; a key's later value wins.
        if (line.kind == SettingsLine::kKey || !lineOf_.count(where)) lineOf_[where] = line.line;
    }
}

void CheckContext::Add(Finding::Severity severity, const std::string& where, const std::string& message) {
    auto line = lineOf_.find(LowerCase(where));
    findings_.push_back({severity, where, message, line == lineOf_.end() ? 0 : line->second});
}

// What the deployer most likely meant, when a member is missing: the same
// name in other letters' case (Windows shows "Main1.png" where the program
// asks for "main1.png", but the archive's names are exact), with "\\" for
// "/", or in another folder.
std::string CheckContext::MissingMember(const std::string& name, const std::string& why) const {
    std::vector<std::string> names = config.MemberNames();
    names.insert(names.end(), otherNames.begin(), otherNames.end());
    return DescribeMissing(name, why, names);
}

std::string DescribeMissing(const std::string& name, const std::string& why, const std::vector<std::string>& names) {
    const std::string wanted = LowerCase(name);
    const std::string base = wanted.substr(wanted.rfind('/') + 1);
    for (const std::string& other : names) {
        std::string candidate = LowerCase(other);
        for (char& c : candidate)
            if (c == '\\') c = '/';
        const bool sameName = candidate == wanted;
        const bool elsewhere = !sameName && candidate.size() >= base.size() &&
                               candidate.compare(candidate.size() - base.size(), base.size(), base) == 0 &&
                               (candidate.size() == base.size() || candidate[candidate.size() - base.size() - 1] == '/');
        if (!sameName && !elsewhere) continue;
        std::string found = "missing (" + why + "): there is \"" + other + "\", but the program asks for \"" + name +
                            "\" exactly";
        if (other.find('\\') != std::string::npos) return found + " (with \"/\" between the folder and the file)";
        if (sameName) return found + " (letter case counts in the package, though Windows Explorer shows both "
                                     "names as one file): rename it";
        return found + ": move it there";
    }
    return "missing (" + why + ")";
}

const Picture* CheckContext::Decoded(const std::string& name, const std::string& why) {
    auto known = decoded_.find(name);
    if (known != decoded_.end()) return known->second ? &*known->second : nullptr;
    std::optional<Picture>& slot = decoded_[name];
    if (!config.ReadMember(name.c_str())) {
        Error(name, MissingMember(name, why) + "; the client would show \"" + startup_text::kPictureMissing + "\"");
        return nullptr;
    }
    DecodedPicture decoded = DecodeMember(config, name.c_str());
    switch (decoded.result) {
    case DecodedPicture::kDecoded:
        slot = std::move(decoded.picture);
        return &*slot;
    case DecodedPicture::kBroken:
        Error(name, "cannot be decoded: " + decoded.problem);
        return nullptr;
    }
    return nullptr;
}

std::optional<std::string> CheckContext::Written(const std::string& section, const char* key) const {
    // The null default tells a key that is absent from one written with an empty value.
    const char* value = config.GetValue(section.c_str(), key, nullptr);
    if (!value) return std::nullopt;
    return std::string(value);
}

namespace {

// Reads the settings as the program does, recording the keys it asks for,
// then runs every group of checks.
void CheckOpenedDeployment(CClientConfig& config, std::vector<Finding>& findings,
                           const std::vector<std::string>& otherNames) {
    CheckContext check(config, findings);
    check.otherNames = otherNames;
    if (!config.ReadMember(kSettingsName)) {
        findings.push_back({Finding::kError, kSettingsName,
                            check.MissingMember(kSettingsName, "the settings text") +
                                "; the client would show \"" + startup_text::kIniMissing + "\""});
        return;
    }
    if (!config.LoadIni(kSettingsName)) return;
    std::vector<uint8_t> text = config.ReadMember(kSettingsName).value_or(std::vector<uint8_t>{});
    check.IndexLines(ScanSettingsLines({reinterpret_cast<const char*>(text.data()), text.size()}));
    config.SetKeyObserver([&check](const CClientConfig::KeyRead& read) { check.keysAsked.push_back(read); });
    bool read = config.ReadSettings();
    config.SetKeyObserver(nullptr);
    if (!read) {
        if (config.GetSectionSize("global") < 0)
            ReportNoGlobalSection(check);
        else
            check.Error(Where("global", "linkCount"), "must be at least 1: the program would end without a window");
        return;
    }
    CheckUnreadSettings(check);
    CheckSettingValues(check);
    for (const Finding& update : UpdateSettingFindings(config.Settings())) check.Report(update);
    CheckLauncher(check);
    CheckGameWindow(check);
    CheckCaptions(check);
}

// The program's start-up failures, as the tools report them.
void ReportFailuresAsErrors(CClientConfig& config, std::vector<Finding>& findings) {
    config.SetFailureReporter([&findings](const char* text, const char*) {
        findings.push_back(
            {Finding::kError, kSettingsName, std::string("the program would stop with \"") + text + "\""});
    });
}

}  // namespace

std::vector<Finding> CheckBaseExecutable(const uint8_t* bytes, size_t size) {
    ArchiveSpan span = FindAppendedArchive(bytes, size);
    if (span.offset == 0) return {{Finding::kError, "base executable", "not a Windows executable"}};
    if (HasCertificateTable(bytes, size))
        return {{Finding::kError, "base executable",
                 "is signed: the base must be the unsigned build (build/i686/Launcher.exe); sign the package pack "
                 "writes, after packing"}};
    if (span.length > 0)
        return {{Finding::kError, "base executable",
                 "already carries " + std::to_string(span.length) +
                     " bytes behind its image (an archive, or a symbol table: use the stripped build)"}};
    return {};
}

std::vector<Finding> CheckPackage(std::shared_ptr<const uint8_t> bytes, size_t size,
                                  const std::vector<std::string>& otherNames) {
    std::vector<Finding> findings;
    CClientConfig config;
    ReportFailuresAsErrors(config, findings);
    if (config.OpenArchiveBytes(std::move(bytes), size)) CheckOpenedDeployment(config, findings, otherNames);
    return findings;
}

std::vector<Finding> CheckArchive(std::shared_ptr<const uint8_t> bytes, size_t size,
                                  const std::vector<std::string>& otherNames) {
    std::vector<Finding> findings;
    CClientConfig config;
    ReportFailuresAsErrors(config, findings);
    if (config.OpenBareArchive(std::move(bytes), size)) CheckOpenedDeployment(config, findings, otherNames);
    return findings;
}

// Warnings and notes do not count, so they never keep a package from being written.
bool HasErrors(const std::vector<Finding>& findings) {
    for (const Finding& f : findings)
        if (f.severity == Finding::kError) return true;
    return false;
}
