#include "deployment_check.h"

#include <cstdio>

#include "check_context.h"
#include "config/pe_image.h"
#include "picture_codec.h"
#include "update_settings.h"

std::string Where(const std::string& section, const std::string& key) {
    std::string where = std::string(kSettingsName) + " [" + section + "]";
    return key.empty() ? where : where + " " + key;
}

std::string Numbered(const char* format, int n) {
    char name[32];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

const Picture* CheckContext::Decoded(const std::string& name, const std::string& why) {
    auto known = decoded_.find(name);
    if (known != decoded_.end()) return known->second ? &*known->second : nullptr;
    std::optional<Picture>& slot = decoded_[name];
    if (!config.ReadMember(name.c_str())) {
        Error(name, "missing (" + why + ")");
        return nullptr;
    }
    DecodedPicture decoded = DecodeMember(config, name.c_str());
    switch (decoded.result) {
    case DecodedPicture::kDecoded:
        slot = std::move(decoded.picture);
        return &*slot;
    case DecodedPicture::kNotChecked:
        Warn(name, decoded.problem);
        return nullptr;
    case DecodedPicture::kBroken:
        Error(name, "cannot be decoded: " + decoded.problem);
        return nullptr;
    }
    return nullptr;
}

std::optional<std::string> CheckContext::Written(const std::string& section, const char* key) const {
    const char* value = config.GetValue(section.c_str(), key, nullptr);
    if (!value) return std::nullopt;
    return std::string(value);
}

namespace {

// Reads the settings as the program does, recording the keys it asks for,
// then runs every group of checks.
void CheckOpenedDeployment(CClientConfig& config, std::vector<Finding>& findings) {
    CheckContext check(config, findings);
    if (!config.LoadIni(kSettingsName)) return;
    config.SetKeyObserver([&check](const CClientConfig::KeyRead& read) { check.keysAsked.push_back(read); });
    bool read = config.ReadSettings();
    config.SetKeyObserver(nullptr);
    if (!read) {
        check.Error(Where("global", "linkCount"), "must be at least 1: the program would end without a window");
        return;
    }
    CheckSettingValues(check);
    std::vector<Finding> update = UpdateSettingFindings(config.Settings());
    findings.insert(findings.end(), update.begin(), update.end());
    CheckLauncher(check);
    CheckGameWindow(check);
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
    if (span.length > 0)
        return {{Finding::kError, "base executable",
                 "already carries " + std::to_string(span.length) +
                     " bytes behind its image (an archive, or a symbol table: use the stripped build)"}};
    return {};
}

std::vector<Finding> CheckPackage(std::shared_ptr<const uint8_t> bytes, size_t size) {
    std::vector<Finding> findings;
    CClientConfig config;
    ReportFailuresAsErrors(config, findings);
    if (config.OpenArchiveBytes(std::move(bytes), size)) CheckOpenedDeployment(config, findings);
    return findings;
}

std::vector<Finding> CheckArchive(std::shared_ptr<const uint8_t> bytes, size_t size) {
    std::vector<Finding> findings;
    CClientConfig config;
    ReportFailuresAsErrors(config, findings);
    if (config.OpenBareArchive(std::move(bytes), size)) CheckOpenedDeployment(config, findings);
    return findings;
}

bool HasErrors(const std::vector<Finding>& findings) {
    for (const Finding& f : findings)
        if (f.severity == Finding::kError) return true;
    return false;
}
