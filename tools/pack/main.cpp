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
#include "deployment_diff.h"
#include "deployment_source.h"
#include "file_io.h"
#include "json_report.h"
#include "package_facts.h"
#include "picture_codec.h"
#include "preview.h"
#include "publish.h"

namespace fs = std::filesystem;

namespace {

const char kUsage[] =
    "usage: pack [--include <pattern>]... [--strict] <Launcher.exe> <deployment> <output.exe>\n"
    "           package: the deployment appended to a stripped Launcher.exe, after every check\n"
    "       pack validate [--include <pattern>]... [--strict] [--json] <deployment>\n"
    "           check the deployment, write nothing\n"
    "       pack diff <deployment> <deployment>\n"
    "           the settings and members that differ: status 0 when none do, 1 when any do,\n"
    "           2 when a deployment cannot be read or has errors\n"
    "       pack extract <packaged.exe> <folder>\n"
    "           the deployment of a package back into a folder that does not exist yet\n"
    "       pack preview <deployment> <folder> [--size <width>x<height>]\n"
    "           pictures of the launcher and of the game window, maximised and normal, at the\n"
    "           given size (the configured minGameWidth x minGameHeight when none is given),\n"
    "           with its server list panel open and the GM chat window; with errors, what\n"
    "           can be drawn, missing pictures marked (status 1)\n"
    "       pack publish <signed.exe> <folder> [--machine i686|x86_64] [--force]\n"
    "           the update server's files for a signed package: its version file and the\n"
    "           executable, under the paths its versionUrl and exeUrl name, in the folder;\n"
    "           refused when clients could not take it: --machine names the clients' build\n"
    "           (i686 unless given), --force replaces a published executable all the same\n"
    "       pack --list [--json] <packaged.exe>\n"
    "           the members of a package and their sizes in bytes; its version, machine and signature\n"
    "       pack --help\n"
    "A deployment is a folder with config/cg.txt and the skin pictures, or an executable\n"
    "packed from one. A settings text saved as UTF-8 is packed as GBK. From a folder (or a\n"
    "package packed again) only the settings text and the pictures the program reads go\n"
    "into a package, and the files an --include pattern names (\"config/*.jpg\"; \"*\" stops\n"
    "at \"/\", \"**\" does not); private keys and certificates never do. --strict fails on\n"
    "warnings too; --json writes the report as JSON on the standard output.\n";

// Usage errors end with this code; failed checks and files with 1.
constexpr int kUsageError = 2;

// A mistake in the command line rather than in a file. main catches it apart from other exceptions
// to print the usage as well; an empty text means the usage alone says enough.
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

// Goes to standard error, so standard output stays free for the results of a command, such as the
// lines of diff.
void Print(const std::vector<Finding>& findings) {
    for (const Finding& f : findings)
        std::fprintf(stderr, "pack: %s: %s: %s\n", SeverityName(f.severity), Located(f).c_str(), f.message.c_str());
}

// The deployment read and checked; its findings printed.
struct CheckedDeployment {
    DeploymentSource source;
    bool ok = false;
};

// What the command line asks besides its paths.
struct Options {
    std::vector<std::string> includes;
    bool strict = false;  // warnings fail too
    bool json = false;    // the report as JSON on stdout, instead of lines on stderr
};

// Whether the findings let the command go on: no errors, and under
// --strict no warnings either.
bool Passes(const std::vector<Finding>& findings, const Options& options) {
    // Notes never stop a command. A list holding one warning passes by default and fails under
    // --strict; an empty list passes.
    for (const Finding& f : findings)
        if (f.severity == Finding::kError || (options.strict && f.severity == Finding::kWarning)) return false;
    return true;
}

// Reading and checking add to one list of findings: CheckArchive runs only when ReadDeployment
// reported no errors, and its findings go behind those of reading. Pack does not use this, as it
// checks the archive in its place behind the executable.
CheckedDeployment ReadAndCheck(const fs::path& path, const Options& options) {
    CheckedDeployment checked{ReadDeployment(path, options.includes), false};
    std::vector<Finding>& findings = checked.source.findings;
    if (!HasErrors(findings)) {
        // A copy, because the caller still gets the archive in source: Preview opens it
        // afterwards. The check receives the shared vector together with a pointer to its first
        // byte.
        auto archive = std::make_shared<std::vector<uint8_t>>(checked.source.archive);
        std::vector<Finding> more = CheckArchive({archive, archive->data()}, archive->size(), checked.source.leftOut);
        findings.insert(findings.end(), more.begin(), more.end());
    }
    if (!options.json) Print(findings);
    checked.ok = Passes(findings, options);
    return checked;
}

// --- Commands -------------------------------------------------------------------

int Pack(const fs::path& base, const fs::path& deployment, const fs::path& output, const Options& options) {
    // Each stage runs only while no error has been found: the base executable, then the
    // deployment, then the two joined. A faulty base therefore leaves source empty and the
    // deployment unread.
    std::vector<uint8_t> image = ReadWholeFile(base);
    std::vector<Finding> findings = CheckBaseExecutable(image.data(), image.size());
    DeploymentSource source;
    if (!HasErrors(findings)) {
        source = ReadDeployment(deployment, options.includes, FromPackage::kChosenAgain);
        findings.insert(findings.end(), source.findings.begin(), source.findings.end());
    }
    const std::vector<uint8_t>& archive = source.archive;
    auto packaged = std::make_shared<std::vector<uint8_t>>(std::move(image));
    if (!HasErrors(findings)) {
        // The archive goes directly behind the last byte of the executable: a base of 1000 bytes
        // and an archive of 200 give a package of 1200, and CheckPackage gets that whole, not the
        // archive alone.
        packaged->insert(packaged->end(), archive.begin(), archive.end());
        // Read back exactly as the program will read it.
        std::vector<Finding> more = CheckPackage({packaged, packaged->data()}, packaged->size(), source.leftOut);
        findings.insert(findings.end(), more.begin(), more.end());
    }
    Print(findings);
    // The output is written only past this point, so a refused package leaves an earlier file at
    // that path untouched. Warnings alone lead here only under --strict, which the message then
    // says.
    if (!Passes(findings, options)) {
        std::fprintf(stderr, "pack: %s not written%s\n", Shown(output).c_str(),
                     HasErrors(findings) ? "" : " (--strict: warnings fail)");
        return 1;
    }
    WriteWholeFile(output, *packaged);
    std::printf("pack: wrote %s (%zu bytes of deployment)\n", Shown(output).c_str(), archive.size());
    return 0;
}

// The "ok" of the report and the exit status come from the same Passes verdict, so with --strict a
// deployment with only warnings gives false and 1.
int Validate(const fs::path& deployment, const Options& options) {
    CheckedDeployment checked;
    try {
        checked = ReadAndCheck(deployment, options);
    } catch (const std::exception& e) {
        if (!options.json) throw;
        // A deployer's CI reads the standard output: the failure is a finding there too.
        std::fputs(FindingsJson(Shown(deployment), false, {{Finding::kError, Shown(deployment), e.what()}}).c_str(),
                   stdout);
        return 1;
    }
    if (options.json) {
        std::fputs(FindingsJson(Shown(deployment), checked.ok, checked.source.findings).c_str(), stdout);
        return checked.ok ? 0 : 1;
    }
    if (!checked.ok) return 1;
    std::printf("pack: %s: no errors\n", Shown(deployment).c_str());
    return 0;
}

// What differs between two deployments, as the program would see them.
// As diff does, 1 means "they differ": trouble is 2.
constexpr int kDiffTrouble = 2;

// Both sides are read and turned into member lists before they are compared, and the first one
// that fails ends the command. Only errors are printed; warnings and notes do not count as trouble
// here.
int Diff(const fs::path& first, const fs::path& second) {
    std::vector<ArchiveMember> members[2];
    const fs::path* paths[2] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        DeploymentSource source;
        // Caught here because main would turn it into status 1, which for this command means that
        // the deployments differ.
        try {
            source = ReadDeployment(*paths[i]);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "pack: %s\n", e.what());
            return kDiffTrouble;
        }
        std::vector<Finding> errors;
        for (const Finding& f : source.findings)
            if (f.severity == Finding::kError) errors.push_back(f);
        if (!errors.empty()) {
            Print(errors);
            return kDiffTrouble;
        }
        members[i] = ArchiveMembers(source.archive);
    }
    std::vector<std::string> lines = DiffDeployments(members[0], members[1]);
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    if (lines.empty()) std::printf("pack: %s and %s do not differ\n", Shown(first).c_str(), Shown(second).c_str());
    return lines.empty() ? 0 : 1;
}

// Whether a member name stays inside the folder it is written into, on
// every system: "/"-separated parts, none empty, "." or "..", and no
// backslash or colon (a drive, or a stream of a file, on Windows).
bool StaysInside(const std::string& name) {
    // The loop walks the parts between slashes: "config/../x" gives "config" and then "..", which
    // is refused. A leading, doubled or trailing slash yields an empty part, so "/x", "a//b" and
    // "a/" are refused too.
    if (name.empty() || name.find_first_of("\\:") != std::string::npos) return false;
    for (size_t start = 0;;) {
        size_t end = name.find('/', start);
        const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

// The members of a package into a new folder, as they were packed.
int Extract(const fs::path& packaged, const fs::path& folder) {
    if (folder.empty()) throw UsageError("extract needs a new folder to write into");
    std::optional<std::vector<ArchiveMember>> members = PackagedMembers(ReadWholeFile(packaged));
    if (!members) {
        std::fprintf(stderr, "pack: %s carries no deployment archive\n", Shown(packaged).c_str());
        return 1;
    }
    // The names come from a file of unknown origin: none may leave the folder.
    for (const ArchiveMember& member : *members)
        if (!StaysInside(member.name))
            throw std::runtime_error("the member name \"" + member.name +
                                     "\" would leave the folder: nothing written");
    // Into a new folder only, claimed by making it: a member never replaces
    // a file of the deployer's, not even one made between a look and a write.
    fs::path claimed = fs::absolute(folder);
    // For "new/" the absolute path ends in an empty name, and its parent is the new folder itself.
    // Without this step create_directories would make that folder here, and the create_directory
    // below would report it as existing already.
    if (!claimed.has_filename()) claimed = claimed.parent_path();  // "new/"
    fs::create_directories(claimed.parent_path());
    std::error_code error;
    // create_directory returns false without an error when the folder is already there, and false
    // with one when it could not be made; the two messages rest on that difference.
    if (!fs::create_directory(folder, error))
        throw std::runtime_error(Shown(folder) + (error ? " cannot be made: " + error.message()
                                                         : std::string(" exists already: give a new folder")));
    try {
        for (const ArchiveMember& member : *members) {
            fs::path target = folder / fs::u8path(member.name);
            fs::create_directories(target.parent_path());
            WriteWholeFile(target, member.bytes);
        }
    } catch (...) {
        // Takes the error code so that a failed deletion does not throw and hide the exception
        // being passed on.
        fs::remove_all(folder, error);  // ours: made above
        throw;
    }
    std::printf("pack: wrote %zu members into %s\n", members->size(), Shown(folder).c_str());
    return 0;
}

// "<width>x<height>".
std::pair<int, int> ParseSize(const std::string& text) {
    int width = 0, height = 0;
    char x = 0, rest = 0;
    // The fourth conversion only catches trailing text: "1280x720" fills three, "1280x720p" fills
    // four and is refused, and "1280*720" fills three but with '*' as x. Only then are the two
    // numbers checked against the allowed range.
    if (std::sscanf(text.c_str(), "%d%c%d%c", &width, &x, &height, &rest) != 3 || x != 'x' ||
        !IsPreviewSize(width, height))
        throw UsageError("the size \"" + text + "\" is not <width>x<height> (1 ... " +
                         std::to_string(kLargestPreview) + " each)");
    return {width, height};
}

int Preview(const fs::path& deployment, const fs::path& folder, std::optional<std::pair<int, int>> size) {
    // Faults or not, the deployer sees as much as can be drawn, and where the faults lie.
    CheckedDeployment checked = ReadAndCheck(deployment, Options{});
    auto archive = std::make_shared<std::vector<uint8_t>>(std::move(checked.source.archive));
    CClientConfig config;
    // The steps depend on one another: the archive is opened, the settings text loaded from it,
    // then its values read. An empty archive is turned away first.
    if (archive->empty() || !config.OpenBareArchive({archive, archive->data()}, archive->size()) ||
        !config.LoadIni("config/cg.txt") || !config.ReadSettings()) {
        std::fprintf(stderr, "pack: no preview written: the settings cannot be read\n");
        return 1;
    }
    const GlobalSettings& s = config.Settings();
    auto [width, height] = size.value_or(std::pair<int, int>{s.minGameWidth, s.minGameHeight});
    PreviewFiles files = WritePreview(config, folder, width, height);
    for (const fs::path& file : files.written) std::printf("pack: wrote %s\n", Shown(file).c_str());
    for (const PreviewFiles::NotWritten& file : files.notWritten)
        std::fprintf(stderr, "pack: %s not written: %s\n", file.name.c_str(), file.why.c_str());
    return checked.ok ? 0 : 1;
}

// Needs only an archive that opens: a damaged member, a missing version or an absent signature is
// shown in the listing and the status stays 0.
int List(const fs::path& packaged, const Options& options) {
    std::vector<uint8_t> bytes = ReadWholeFile(packaged);
    ArchiveSpan span = FindAppendedArchive(bytes.data(), bytes.size());
    ZipReader archive;
    if (span.length == 0 || !archive.Open(bytes.data() + span.offset, span.length)) {
        std::fprintf(stderr, "pack: %s carries no deployment archive\n", Shown(packaged).c_str());
        return 1;
    }
    std::vector<ListedMember> members;
    // A member whose bytes cannot be read stays in the list with size -1, which both outputs show
    // as damaged; an empty member has size 0 and is listed as usual.
    for (const std::string& name : archive.Names()) {
        std::optional<std::vector<uint8_t>> member = archive.Read(name);
        members.push_back({name, member ? (long long)member->size() : -1});
    }
    // The version the package's own settings give, as the program reads it.
    auto shared = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
    // bytes is empty after the move above, so from here on the file is reached through shared. The
    // move hands over the same buffer, so the memory that archive was opened on stays where it is.
    CClientConfig config;
    std::string version;
    if (config.OpenArchiveBytes({shared, shared->data()}, shared->size()) && config.LoadIni("config/cg.txt")) {
        // The result is not looked at: version takes what Settings() holds afterwards, and stays
        // empty when the archive or the text cannot be opened. The plain listing shows an empty
        // version as (none), the JSON as an empty string.
        config.ReadSettings();
        version = config.Settings().version;
    }
    PackageFacts facts = ReadPackageFacts(shared->data(), shared->size());
    if (options.json) {
        std::fputs(ListJson(members, version, facts).c_str(), stdout);
        return 0;
    }
    for (const ListedMember& m : members) {
        if (m.size >= 0)
            std::printf("%10lld  %s\n", m.size, m.name.c_str());
        else
            std::printf("%10s  %s\n", "damaged", m.name.c_str());
    }
    std::printf("version %s, built for %s, ", version.empty() ? "(none)" : version.c_str(), facts.machine.c_str());
    if (!facts.isSigned)
        std::printf("not signed\n");
    else
        std::printf("signed by \"%s\", %s\n", facts.signer.empty() ? "(unknown)" : facts.signer.c_str(),
                    facts.timestamped ? "with a timestamp"
                                      : "without a timestamp (the signature ends with the certificate's validity)");
    return 0;
}

// PlanPublication works out the files with their targets and bytes; writing happens here, once its
// findings show no errors. Warnings are printed but do not hold it back.
int Publish(const fs::path& signedPackage, const fs::path& folder, const PublishOptions& options) {
    Publication publication = PlanPublication(signedPackage, folder, options);
    Print(publication.findings);
    if (HasErrors(publication.findings)) {
        std::fprintf(stderr, "pack: nothing published\n");
        return 1;
    }
    // The executable first: clients that read the new version file find it there.
    for (const ServerFile& file : publication.files) {
        // If a write throws, the loop ends there and the files after it in the list are not
        // written.
        fs::create_directories(file.target.parent_path());
        WriteWholeFile(file.target, file.bytes);
        std::printf("pack: wrote %s (served as %s)\n", Shown(file.target).c_str(), file.urlPath.c_str());
    }
    return 0;
}

// publish's options after its two paths.
PublishOptions ParsePublishOptions(const std::vector<std::string>& args, size_t first) {
    PublishOptions options;
    // first is 3 for publish, past the command and its two paths. A --machine at the very end has
    // no value, fails the length test and is reported as an unknown option.
    for (size_t i = first; i < args.size(); ++i) {
        if (args[i] == "--force") {
            options.force = true;
        } else if (args[i] == "--machine" && i + 1 < args.size()) {
            options.machine = args[++i];
            if (options.machine != "i686" && options.machine != "x86_64")
                throw UsageError("--machine takes i686 or x86_64, not \"" + options.machine + "\"");
        } else {
            throw UsageError("unknown option \"" + args[i] + "\"");
        }
    }
    return options;
}

// Splits the command line into shared options and the rest, rejects shared options the command
// does not take, then picks the command by its name and number of arguments. What matches no
// command ends in the usage.
int Run(const std::vector<std::string>& given) {
    auto path = [](const std::string& utf8) { return fs::u8path(utf8); };
    // The options may stand anywhere among the paths.
    Options options;
    std::vector<std::string> args;
    // Only these three options are taken out. --force, --machine and --size stay in args, in their
    // order, for publish and preview to read. The word after --include is its pattern whatever it
    // looks like, so "--include --strict" does not turn on strict.
    for (size_t i = 0; i < given.size(); ++i) {
        if (given[i] == "--include") {
            if (i + 1 == given.size()) throw UsageError("--include needs a pattern");
            options.includes.push_back(given[++i]);
        } else if (given[i] == "--strict") {
            options.strict = true;
        } else if (given[i] == "--json") {
            options.json = true;
        } else {
            args.push_back(given[i]);
        }
    }
    const size_t n = args.size();
    const std::string command = n > 0 ? args[0] : "";
    if (command == "--help" && n == 1) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Packing has no command word, so it is known by three arguments whose first is no command:
    // "Launcher.exe skin out.exe" packs, while "extract a.exe new" also has three but is reserved.
    // A first word starting with "--" is reserved too, so a mistyped option is not taken for an
    // executable's path.
    const bool reserved = command == "validate" || command == "preview" || command == "publish" ||
                          command == "extract" || command == "diff" || command.rfind("--", 0) == 0;
    const bool packing = n == 3 && !reserved;
    if ((!options.includes.empty() || options.strict) && command != "validate" && !packing)
        throw UsageError("--include and --strict go with packing and validate only");
    if (options.json && command != "validate" && command != "--list")
        throw UsageError("--json goes with validate and --list only");
    if (command == "--list" && n == 2) return List(path(args[1]), options);
    if (command == "publish" && n >= 3) return Publish(path(args[1]), path(args[2]), ParsePublishOptions(args, 3));
    if (command == "extract" && n == 3) return Extract(path(args[1]), path(args[2]));
    if (command == "diff" && n == 3) return Diff(path(args[1]), path(args[2]));
    // Lives until Run returns, so it spans the validate, preview and packing calls below. The
    // commands above return before it is made.
    PictureCodecSession codec;  // the checks decode pictures
    if (command == "validate" && n == 2) return Validate(path(args[1]), options);
    // Three arguments come without --size, five with it and its value; four match nothing and end
    // in the usage.
    if (command == "preview" && (n == 3 || n == 5)) {
        std::optional<std::pair<int, int>> size;
        if (n == 5) {
            if (args[3] != "--size") throw UsageError("unknown option \"" + args[3] + "\"");
            size = ParseSize(args[4]);
        }
        return Preview(path(args[1]), path(args[2]), size);
    }
    if (packing) return Pack(path(args[0]), path(args[1]), path(args[2]), options);
    throw UsageError("");
}

}  // namespace

int main(int argc, char** argv) {
    // Stands outside the try block so that it still exists while the handlers below print.
    Utf8Console console;
    try {
        return Run(Utf8Arguments(argc, argv));
    } catch (const UsageError& e) {
        // UsageError is a std::runtime_error, so its handler has to come before the one for
        // std::exception, or usage mistakes would return 1 without the usage text.
        if (e.what()[0]) std::fprintf(stderr, "pack: %s\n", e.what());
        std::fputs(kUsage, stderr);
        return kUsageError;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pack: %s\n", e.what());
        return 1;
    }
}
