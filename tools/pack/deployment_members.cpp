#include "deployment_members.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <system_error>

#include "check_context.h"
#include "config/client_config.h"
#include "config/startup_messages.h"
#include "config/zip_reader.h"
#include "deployment_source.h"
#include "file_io.h"
#include "folder_entry.h"
#include "key_material.h"

namespace fs = std::filesystem;

namespace {

// A file of the folder, before it is read.
struct FolderFile {
    std::string name;  // relative, "/"-separated, UTF-8
    fs::path path;     // what to read (a link inside the folder: its target)
    uintmax_t size = 0;
    std::string outsideTarget;  // a link leading out of the folder, or nowhere: where to; never read
    bool dangling = false;      // ... nowhere
    std::string targetName;     // a link inside the folder: its target's file name ("signer.key")
    const std::vector<uint8_t>* held = nullptr;  // a member of a package: its bytes, read already
};

// Where the files come from, for the messages that differ.
struct FileSource {
    fs::path folder;  // empty: the members of a package
    bool IsPackage() const { return folder.empty(); }
    const char* Noun() const { return IsPackage() ? "package" : "folder"; }
};

std::vector<uint8_t> Bytes(const FolderFile& file) { return file.held ? *file.held : ReadWholeFile(file.path); }

// A key behind a harmless-looking link ("logo.png" -> "signer.key") is a key too.
bool IsKeyFile(const FolderFile& file, const std::vector<uint8_t>& bytes) {
    return IsKeyOrCertificate(file.name, bytes) || HasKeyOrCertificateName(file.targetName);
}

// What a link that is never followed is, for a message.
std::string NotFollowed(const FolderFile& file) {
    if (file.dangling && file.outsideTarget.empty()) return "a link to what does not exist";
    return file.dangling ? "a link to \"" + file.outsideTarget + "\", which does not exist"
                         : "a link to \"" + file.outsideTarget + "\", outside the deployment folder";
}

std::string Lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The files under `folder` (final path `folderFinal`, named `prefix` in
// the deployment), links included, without following a link (to a file or
// a folder) that leads out of the deployment, whose final path is `root`.
void ListFolder(const fs::path& folder, const fs::path& folderFinal, const std::string& prefix, const fs::path& root,
                std::vector<FolderFile>& files) {
    for (const fs::directory_entry& listed : fs::directory_iterator(folder)) {
        const fs::path name = listed.path().filename();
        const FolderEntry entry = LookAtEntry(folder, folderFinal, name);
        FolderFile file;
        file.name = prefix + name.generic_u8string();
        file.path = folder / name;
        if (entry.kind == FolderEntry::kNowhere || (entry.isLink && !LiesInside(entry.target, root))) {
            file.dangling = entry.kind == FolderEntry::kNowhere;
            file.outsideTarget = file.dangling ? entry.linkText : entry.target.u8string();
            files.push_back(file);
            continue;
        }
        if (entry.kind == FolderEntry::kFolder) {
            // A link to a folder inside is not descended into: its files are there already.
            if (!entry.isLink) ListFolder(folder / name, entry.target, file.name + "/", root, files);
            continue;
        }
        if (entry.kind != FolderEntry::kFile) continue;
        if (entry.isLink) {
            file.path = entry.target;
            file.targetName = entry.target.filename().u8string();
        }
        file.size = fs::file_size(file.path);
        files.push_back(file);
    }
}

std::vector<FolderFile> ListFolder(const fs::path& folder) {
    std::vector<FolderFile> files;
    const fs::path root = FinalFolderPath(folder);
    ListFolder(folder, root, "", root, files);
    std::sort(files.begin(), files.end(), [](const FolderFile& a, const FolderFile& b) { return a.name < b.name; });
    return files;
}

// Enough of a file left out to tell a key or certificate by its content:
// they are a few KiB, with texts around them.
std::vector<uint8_t> Start(const FolderFile& file) {
    if (file.held) return *file.held;
    constexpr size_t kKeyFileBound = 1 << 20;
    std::ifstream in(file.path, std::ios::binary);
    std::vector<uint8_t> bytes(kKeyFileBound);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    bytes.resize(size_t(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
}

std::string SizeText(uintmax_t bytes) {
    if (bytes >= (1u << 20)) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= (1u << 10)) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

// The settings text's findings and the names its settings make the program read.
std::vector<std::string> NamesTheSettingsRead(const std::vector<uint8_t>& settings) {
    auto archive = std::make_shared<std::vector<uint8_t>>(ZipArchive({{kSettingsName, settings}}));
    CClientConfig config;
    if (!config.OpenBareArchive({archive, archive->data()}, archive->size()) || !config.LoadIni(kSettingsName))
        return {kSettingsName};
    config.ReadSettings();  // what it read before a failure is enough to name the pictures
    return MembersTheProgramReads(config);
}

// A deployment given one folder too deep or too high: the settings text
// lies where a "config" folder would be, or one folder further down.
std::optional<std::string> MisplacedSettings(const fs::path& folder, const std::vector<FolderFile>& files) {
    const std::string shown = Shown(folder);
    for (const FolderFile& file : files) {
        const std::string lower = Lower(file.name);
        if (lower == "cg.txt")
            return shown + " holds \"" + file.name + "\" itself: it is the settings folder \"config\"; give the "
                           "deployment folder that holds it (" + Shown(fs::absolute(folder).parent_path()) + ")";
        if (EndsWith(lower, "/config/cg.txt") && std::count(lower.begin(), lower.end(), '/') == 2)
            return "the settings text is \"" + file.name + "\": give the deployment folder " +
                   Shown(folder / fs::u8path(file.name).parent_path().parent_path()) + " instead";
    }
    return std::nullopt;
}

}  // namespace

bool MatchesPattern(const std::string& pattern, const std::string& name) {
    // Backtracking over the one "*" or "**" last seen, as glob does.
    size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
    bool starCrossesFolders = false;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starCrossesFolders = p + 1 < pattern.size() && pattern[p + 1] == '*';
            p += starCrossesFolders ? 2 : 1;
            starP = p;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == name[n] || (pattern[p] == '?' && name[n] != '/'))) {
            ++p;
            ++n;
        } else if (starP != std::string::npos && (starCrossesFolders || name[starN] != '/')) {
            p = starP;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::vector<std::string> MembersTheProgramReads(const CClientConfig& config) {
    std::vector<std::string> names = {kSettingsName, "config/main1.png", "config/style.png", "config/logo.png"};
    const auto& links = config.Links();
    for (size_t i = 0; i < links.size(); ++i)
        if (links[i].type >= LinkItem::kUrlButton && links[i].type <= LinkItem::kCloseButton)
            for (const char* state : {"n", "d", "o"})
                names.push_back("config/" + std::to_string(i + 1) + "_" + state + ".png");
    return names;
}

namespace {

// The members of `files` that go into a package: those the settings make
// the program read and those `includes` name, never a key or certificate.
MemberSelection Select(const std::vector<FolderFile>& files, const std::vector<std::string>& includes,
                       const FileSource& source) {
    MemberSelection selection;
    auto find = [&](const std::string& name) -> const FolderFile* {
        for (const FolderFile& file : files)
            if (file.name == name) return &file;
        return nullptr;
    };

    std::set<std::string> wanted;
    const FolderFile* settings = find(kSettingsName);
    if (settings && !settings->outsideTarget.empty()) {
        selection.findings.push_back({Finding::kError, kSettingsName,
                                      NotFollowed(*settings) + ": pack never follows it; copy the file into the folder"});
        return selection;
    }
    if (!settings) {
        std::vector<std::string> names;
        for (const FolderFile& file : files) names.push_back(file.name);
        std::optional<std::string> misplaced =
            source.IsPackage() ? std::nullopt : MisplacedSettings(source.folder, files);
        selection.findings.push_back(
            {Finding::kError, kSettingsName,
             misplaced ? "missing: " + *misplaced
                       : DescribeMissing(kSettingsName, "the settings text", names) +
                             "; the client would show \"" + startup_text::kIniMissing + "\""});
        selection.leftOut = names;
        return selection;
    } else {
        std::vector<uint8_t> text = Bytes(*settings);
        selection.members.push_back({kSettingsName, text});
        selection.findings = PrepareSettingsText(selection.members);
        if (HasErrors(selection.findings)) return selection;
        for (const std::string& name : NamesTheSettingsRead(selection.members.front().bytes)) wanted.insert(name);
        selection.members.clear();
    }
    wanted.insert(kSettingsName);
    // A pattern that names nothing is most likely mistyped: what it meant stays out.
    for (const std::string& pattern : includes)
        if (std::none_of(files.begin(), files.end(),
                         [&](const FolderFile& file) { return MatchesPattern(pattern, file.name); }))
            selection.findings.push_back({Finding::kWarning, "--include '" + pattern + "'",
                                          std::string("names no file of the ") + source.Noun() +
                                              ", so it packs nothing (names are relative to the deployment "
                                              "folder, \"/\"-separated, in their letter case)"});

    std::map<std::string, int> leftOutFolders;  // a top folder none of whose files goes in -> files
    std::set<std::string> foldersTaken;
    for (const FolderFile& file : files) {
        const bool needed = wanted.count(file.name) > 0;
        const bool included = std::any_of(includes.begin(), includes.end(),
                                          [&](const std::string& pattern) { return MatchesPattern(pattern, file.name); });
        if (!needed && !included) continue;
        if (!file.outsideTarget.empty()) {
            selection.findings.push_back(
                {Finding::kError, file.name, NotFollowed(file) + ": pack never follows it; copy the file into the folder"});
            continue;
        }
        std::vector<uint8_t> bytes = Bytes(file);
        if (IsKeyFile(file, bytes)) {
            selection.findings.push_back({Finding::kError, file.name,
                                          "a private key or certificate: refused, it would go to every player "
                                          "(a leaked signing key signs updates every client accepts)"});
            continue;
        }
        if (file.size > ZipReader::kMostMemberBytes)
            selection.findings.push_back({Finding::kWarning, file.name,
                                          std::to_string(file.size) + " bytes (" + SizeText(file.size) +
                                              "): the program reads no member over 64 MiB, so for it this one is "
                                              "missing"});
        selection.members.push_back({file.name, std::move(bytes)});
        foldersTaken.insert(file.name.substr(0, file.name.find('/')));
    }
    PrepareSettingsText(selection.members);  // made GBK again: the first pass only named the pictures

    std::vector<const FolderFile*> leftOut;
    for (const FolderFile& file : files) {
        bool taken = std::any_of(selection.members.begin(), selection.members.end(),
                                 [&](const ArchiveMember& m) { return m.name == file.name; });
        if (taken) continue;
        selection.leftOut.push_back(file.name);
        leftOut.push_back(&file);
    }
    for (const FolderFile* file : leftOut) {
        // Left out now, but every player of the old package has it: told
        // on its own, never folded into its folder's line.
        const bool included = std::any_of(includes.begin(), includes.end(),
                                          [&](const std::string& p) { return MatchesPattern(p, file->name); });
        if (source.IsPackage() && !included && IsKeyFile(*file, *file->held)) {
            selection.findings.push_back(
                {Finding::kWarning, file->name,
                 "left out: a private key or certificate the old package gave every player (a leaked signing key "
                 "signs updates every client accepts): replace the key if it signs"});
            continue;
        }
        size_t slash = file->name.find('/');
        if (slash != std::string::npos && !foldersTaken.count(file->name.substr(0, slash))) {
            ++leftOutFolders[file->name.substr(0, slash + 1)];
            continue;
        }
        std::string why;
        if (!file->outsideTarget.empty())
            why = NotFollowed(*file) + ": never followed";
        else if (IsKeyFile(*file, Start(*file)))
            why = "a private key or certificate: never packed";
        else if (!included)
            why = "the program reads no such member (" + SizeText(file->size) + "); --include '" + file->name +
                  "' packs it on purpose";
        else
            continue;  // refused above
        selection.findings.push_back({Finding::kNote, file->name, "left out: " + why});
    }
    for (const auto& [name, count] : leftOutFolders)
        selection.findings.push_back({Finding::kNote, name,
                                      "left out: " + std::to_string(count) +
                                          (count == 1 ? " file" : " files") + " the program never reads"});
    return selection;
}

}  // namespace

MemberSelection SelectMembers(const fs::path& folder, const std::vector<std::string>& includes) {
    return Select(ListFolder(folder), includes, {folder});
}

MemberSelection SelectPackagedMembers(const std::vector<ArchiveMember>& members,
                                      const std::vector<std::string>& includes) {
    std::vector<FolderFile> files;
    for (const ArchiveMember& member : members) {
        FolderFile file;
        file.name = member.name;
        file.size = member.bytes.size();
        file.held = &member.bytes;
        files.push_back(std::move(file));
    }
    std::sort(files.begin(), files.end(), [](const FolderFile& a, const FolderFile& b) { return a.name < b.name; });
    return Select(files, includes, {});
}
