/*
 * Turns a deployment folder or a packaged executable into one bare ZIP archive in memory, along
 * with the findings made on the way. A directory goes through SelectMembers; for any other path
 * the archive behind the executable is unpacked, and its members are either chosen again or kept.
 * Trouble with a single member's content mostly becomes a finding, while a source that cannot be
 * read throws.
 */
#include "deployment_source.h"

#include <algorithm>
#include <stdexcept>

#include "check_context.h"
#include "config/pe_image.h"
#include "config/zip_reader.h"
#include "deployment_members.h"
#include "file_io.h"
#include "key_material.h"
#include "settings_encoding.h"

namespace fs = std::filesystem;

// Works in place on the first member with the settings name; a list without one gives no findings,
// just like text that needed no change.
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
            // The member keeps its old bytes here, so a caller has to look at the findings before
            // using it.
            return {{Finding::kError, kSettingsName, text.problem, text.line}};
        }
    }
    return {};
}

// Returns nothing both when no archive is found and when the one found does not open; an entry
// that cannot be read throws instead, so a partial list never gets out.
std::optional<std::vector<ArchiveMember>> PackagedMembers(const std::vector<uint8_t>& file) {
    ArchiveSpan span = FindAppendedArchive(file.data(), file.size());
    ZipReader reader;
    if (span.length == 0 || !reader.Open(file.data() + span.offset, span.length)) return std::nullopt;
    std::vector<ArchiveMember> members;
    for (const std::string& name : reader.Names()) {
        if (!name.empty() && name.back() == '/') continue;
        std::optional<std::vector<uint8_t>> bytes = reader.Read(name);
        if (!bytes) throw std::runtime_error("the packaged member " + name + " is damaged");
        members.push_back({name, std::move(*bytes)});
    }
    return members;
}

DeploymentSource ReadDeployment(const fs::path& source, const std::vector<std::string>& includes,
                                FromPackage packaged) {
    DeploymentSource deployment;
    // A path that does not exist is no directory either: it falls through to ReadWholeFile, which
    // throws.
    if (fs::is_directory(source)) {
        MemberSelection selection = SelectMembers(source, includes);
        deployment.findings = std::move(selection.findings);
        deployment.leftOut = std::move(selection.leftOut);
        // Built even when the findings hold errors: a folder without settings text gives an
        // archive of no members.
        deployment.archive = ZipArchive(selection.members);
        return deployment;
    }
    std::vector<uint8_t> file = ReadWholeFile(source);
    std::optional<std::vector<ArchiveMember>> members = PackagedMembers(file);
    if (!members) {
        if (HasCertificateTable(file.data(), file.size()))
            throw std::runtime_error(Shown(source) + " is a signed executable without a deployment archive");
        throw std::runtime_error(Shown(source) + " is neither a deployment folder nor a packaged executable");
    }
    deployment.packaged = true;
    if (packaged == FromPackage::kChosenAgain) {
        // An older pack may have taken anything of the folder.
        MemberSelection selection = SelectPackagedMembers(*members, includes);
        deployment.findings = std::move(selection.findings);
        deployment.leftOut = std::move(selection.leftOut);
        deployment.archive = ZipArchive(selection.members);
        return deployment;
    }
    if (!includes.empty())
        deployment.findings.push_back({Finding::kNote, Shown(source),
                                       "--include chooses among a folder's files: a package keeps the members it was "
                                       "packed with"});
    // An older package may carry what a folder never gives now.
    for (const ArchiveMember& member : *members) {
        // Reported but kept in the archive, which stands for what players already have.
        if (IsKeyOrCertificate(member.name, member.bytes))
            deployment.findings.push_back(
                {Finding::kError, member.name,
                 "a private key or certificate inside the package: every player has it (a leaked signing key signs "
                 "updates every client accepts); pack the deployment folder again, and replace the key if it signs"});
    }
    // A package made before its settings text was made GBK shows players
    // garbled texts: say so, and pack it again as GBK.
    for (Finding& f : PrepareSettingsText(*members)) {
        // Only a conversion comes back as a note; an unreadable text's error passes through
        // unchanged.
        if (f.severity == Finding::kNote)
            f = {Finding::kWarning, kSettingsName,
                 "packaged as UTF-8, which the client shows garbled (it reads GBK): packing this executable again "
                 "(pack <Launcher.exe> " + Shown(source) + " <new.exe>) converts it"};
        deployment.findings.push_back(f);
    }
    // The settings text may have been converted just above, so that member can differ from the
    // packaged bytes.
    deployment.archive = ZipArchive(*members);
    return deployment;
}
