// pack: the deployer's tool. Brands the client for one game by appending a
// deployment folder, as a ZIP archive, to a stripped Launcher.exe; checks
// deployments and packages; renders previews of what players will see.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/client_config.h"
#include "config/pe_image.h"
#include "config/zip_reader.h"
#include "console.h"
#include "deployment_check.h"
#include "deployment_source.h"
#include "file_io.h"
#include "picture_codec.h"
#include "preview.h"
#include "publish.h"

namespace fs = std::filesystem;

namespace {

const char kUsage[] =
    "usage: pack <Launcher.exe> <deployment> <output.exe>\n"
    "           package: the deployment appended to a stripped Launcher.exe, after every check\n"
    "       pack validate <deployment>\n"
    "           check the deployment, write nothing\n"
    "       pack preview <deployment> <folder> [--size <width>x<height>]\n"
    "           pictures of the launcher and of the game window, maximised and normal, at the\n"
    "           given size (the configured minGameWidth x minGameHeight when none is given)\n"
    "       pack publish <signed.exe> <folder>\n"
    "           the update server's files for a signed package: its version file and the\n"
    "           executable, under the paths its versionUrl and exeUrl name, in the folder\n"
    "       pack --list <packaged.exe>\n"
    "           the members of a package and their sizes in bytes\n"
    "       pack --help\n"
    "A deployment is a folder with config/cg.txt and the skin pictures, or an executable\n"
    "packed from one. A settings text saved as UTF-8 is packed as GBK.\n";

// Usage errors end with this code; failed checks and files with 1.
constexpr int kUsageError = 2;

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const char* SeverityName(Finding::Severity severity) {
    switch (severity) {
    case Finding::kError:
        return "error";
    case Finding::kWarning:
        return "warning";
    case Finding::kNote:
        return "note";
    }
    return "";
}

void Print(const std::vector<Finding>& findings) {
    for (const Finding& f : findings)
        std::fprintf(stderr, "pack: %s: %s: %s\n", SeverityName(f.severity), Located(f).c_str(), f.message.c_str());
}

// The deployment read and checked; its findings printed.
struct CheckedDeployment {
    DeploymentSource source;
    bool ok = false;
};

CheckedDeployment ReadAndCheck(const fs::path& path) {
    CheckedDeployment checked{ReadDeployment(path), false};
    std::vector<Finding>& findings = checked.source.findings;
    if (!HasErrors(findings)) {
        auto archive = std::make_shared<std::vector<uint8_t>>(checked.source.archive);
        std::vector<Finding> more = CheckArchive({archive, archive->data()}, archive->size());
        findings.insert(findings.end(), more.begin(), more.end());
    }
    Print(findings);
    checked.ok = !HasErrors(findings);
    return checked;
}

// --- Commands -------------------------------------------------------------------

int Pack(const fs::path& base, const fs::path& deployment, const fs::path& output) {
    std::vector<uint8_t> image = ReadWholeFile(base);
    std::vector<Finding> findings = CheckBaseExecutable(image.data(), image.size());
    DeploymentSource source;
    if (!HasErrors(findings)) {
        source = ReadDeployment(deployment);
        findings.insert(findings.end(), source.findings.begin(), source.findings.end());
    }
    const std::vector<uint8_t>& archive = source.archive;
    auto packaged = std::make_shared<std::vector<uint8_t>>(std::move(image));
    if (!HasErrors(findings)) {
        packaged->insert(packaged->end(), archive.begin(), archive.end());
        // Read back exactly as the program will read it.
        std::vector<Finding> more = CheckPackage({packaged, packaged->data()}, packaged->size());
        findings.insert(findings.end(), more.begin(), more.end());
    }
    Print(findings);
    if (HasErrors(findings)) {
        std::fprintf(stderr, "pack: %s not written\n", Shown(output).c_str());
        return 1;
    }
    WriteWholeFile(output, *packaged);
    std::printf("pack: wrote %s (%zu bytes of deployment)\n", Shown(output).c_str(), archive.size());
    return 0;
}

int Validate(const fs::path& deployment) {
    if (!ReadAndCheck(deployment).ok) return 1;
    std::printf("pack: %s: no errors\n", Shown(deployment).c_str());
    return 0;
}

// Preview sizes: at least a pixel, at most what a picture viewer takes.
constexpr int kLargestPreview = 16384;
bool IsPreviewSize(int width, int height) {
    return width >= 1 && height >= 1 && width <= kLargestPreview && height <= kLargestPreview;
}

// "<width>x<height>".
std::pair<int, int> ParseSize(const std::string& text) {
    int width = 0, height = 0;
    char x = 0, rest = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &width, &x, &height, &rest) != 3 || x != 'x' ||
        !IsPreviewSize(width, height))
        throw UsageError("the size \"" + text + "\" is not <width>x<height> (1 ... " +
                         std::to_string(kLargestPreview) + " each)");
    return {width, height};
}

int Preview(const fs::path& deployment, const fs::path& folder, std::optional<std::pair<int, int>> size) {
    CheckedDeployment checked = ReadAndCheck(deployment);
    if (!checked.ok) {
        std::fprintf(stderr, "pack: no preview written\n");
        return 1;
    }
    auto archive = std::make_shared<std::vector<uint8_t>>(std::move(checked.source.archive));
    CClientConfig config;
    if (!config.OpenBareArchive({archive, archive->data()}, archive->size()) || !config.LoadIni("config/cg.txt") ||
        !config.ReadSettings())
        throw std::runtime_error("the settings cannot be read");
    const GlobalSettings& s = config.Settings();
    auto [width, height] = size.value_or(std::pair<int, int>{s.minGameWidth, s.minGameHeight});
    if (!IsPreviewSize(width, height))
        throw std::runtime_error("minGameWidth x minGameHeight is too large a picture: give --size");
    for (const fs::path& file : WritePreview(config, folder, width, height))
        std::printf("pack: wrote %s\n", Shown(file).c_str());
    return 0;
}

int List(const fs::path& packaged) {
    std::vector<uint8_t> bytes = ReadWholeFile(packaged);
    ArchiveSpan span = FindAppendedArchive(bytes.data(), bytes.size());
    ZipReader archive;
    if (span.length == 0 || !archive.Open(bytes.data() + span.offset, span.length)) {
        std::fprintf(stderr, "pack: %s carries no deployment archive\n", Shown(packaged).c_str());
        return 1;
    }
    for (const std::string& name : archive.Names()) {
        std::optional<std::vector<uint8_t>> member = archive.Read(name);
        if (member)
            std::printf("%10zu  %s\n", member->size(), name.c_str());
        else
            std::printf("%10s  %s\n", "damaged", name.c_str());
    }
    return 0;
}

int Publish(const fs::path& signedPackage, const fs::path& folder) {
    std::vector<ServerFile> files = UpdateServerFiles(ReadWholeFile(signedPackage));
    // Check both names before writing either: a half publication would
    // announce a version the server cannot deliver.
    std::vector<fs::path> targets;
    for (const ServerFile& file : files) targets.push_back(ServerFilePath(folder, file.urlPath));
    // The executable first: clients that read the new version file find it there.
    for (size_t i = files.size(); i-- > 0;) {
        fs::create_directories(targets[i].parent_path());
        WriteWholeFile(targets[i], files[i].bytes);
        std::printf("pack: wrote %s (served as %s)\n", Shown(targets[i]).c_str(), files[i].urlPath.c_str());
    }
    return 0;
}

int Run(const std::vector<std::string>& args) {
    auto path = [](const std::string& utf8) { return fs::u8path(utf8); };
    const size_t n = args.size();
    const std::string command = n > 0 ? args[0] : "";
    if (command == "--help" && n == 1) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == "--list" && n == 2) return List(path(args[1]));
    if (command == "publish" && n == 3) return Publish(path(args[1]), path(args[2]));
    PictureCodecSession codec;  // the checks decode pictures
    if (command == "validate" && n == 2) return Validate(path(args[1]));
    if (command == "preview" && (n == 3 || n == 5)) {
        std::optional<std::pair<int, int>> size;
        if (n == 5) {
            if (args[3] != "--size") throw UsageError("unknown option \"" + args[3] + "\"");
            size = ParseSize(args[4]);
        }
        return Preview(path(args[1]), path(args[2]), size);
    }
    const bool reserved =
        command == "validate" || command == "preview" || command == "publish" || command.rfind("--", 0) == 0;
    if (n == 3 && !reserved) return Pack(path(args[0]), path(args[1]), path(args[2]));
    throw UsageError("");
}

}  // namespace

int main(int argc, char** argv) {
    Utf8Console console;
    try {
        return Run(Utf8Arguments(argc, argv));
    } catch (const UsageError& e) {
        if (e.what()[0]) std::fprintf(stderr, "pack: %s\n", e.what());
        std::fputs(kUsage, stderr);
        return kUsageError;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pack: %s\n", e.what());
        return 1;
    }
}
