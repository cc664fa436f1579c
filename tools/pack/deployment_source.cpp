#include "deployment_source.h"

#include <stdexcept>

#include "check_context.h"
#include "config/pe_image.h"
#include "file_io.h"
#include "settings_encoding.h"

namespace fs = std::filesystem;

std::vector<Finding> PrepareSettingsText(std::vector<ArchiveMember>& members) {
    for (ArchiveMember& member : members) {
        if (member.name != kSettingsName) continue;
        SettingsText text = ToProgramEncoding({reinterpret_cast<const char*>(member.bytes.data()), member.bytes.size()});
        switch (text.result) {
        case SettingsText::kUnchanged:
            return {};
        case SettingsText::kConverted:
            member.bytes.assign(text.bytes.begin(), text.bytes.end());
            return {{Finding::kNote, kSettingsName, "saved as UTF-8: packed as GBK, the encoding the program reads"}};
        case SettingsText::kUnreadable:
            return {{Finding::kError, kSettingsName, text.problem, text.line}};
        }
    }
    return {};
}

DeploymentSource ReadDeployment(const fs::path& source) {
    DeploymentSource deployment;
    if (fs::is_directory(source)) {
        std::vector<ArchiveMember> members = ReadFolder(source);
        deployment.findings = PrepareSettingsText(members);
        deployment.archive = ZipArchive(members);
        return deployment;
    }
    std::vector<uint8_t> file = ReadWholeFile(source);
    ArchiveSpan span = FindAppendedArchive(file.data(), file.size());
    if (span.length == 0)
        throw std::runtime_error(Shown(source) + " is neither a deployment folder nor a packaged executable");
    deployment.archive.assign(file.begin() + std::ptrdiff_t(span.offset),
                              file.begin() + std::ptrdiff_t(span.offset + span.length));
    return deployment;
}
