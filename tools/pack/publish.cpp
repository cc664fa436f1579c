/*
 * Works out which two files a signed package puts on an update server, and what stands against it.
 * PlanPublication reads the package into memory, then checks its machine, signature, packaged
 * settings and target paths, and last compares it with an executable already at the target. The
 * checks share one findings list, and errors end the run before a later stage needs what they
 * spoiled. Nothing is written to disk here: the caller gets paths with their contents, and only
 * when no error was found.
 */
#include "publish.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "check_context.h"
#include "config/client_config.h"
#include "config/pe_image.h"
#include "file_io.h"
#include "signature_check.h"
#include "update/update_rules.h"
#include "update_settings.h"

namespace fs = std::filesystem;

namespace {

std::string VersionText(const Version& v) { return std::to_string(v.major) + "." + std::to_string(v.minor); }

// Holds a reference to the publication's findings, so that list must outlive the gate. Refused
// looks at the whole list, and so also counts errors pushed past the gate, such as the raised
// setting findings in PlanPublication.
class Gate {
public:
    Gate(std::vector<Finding>& findings, const fs::path& package) : findings_(findings), package_(Shown(package)) {}

    void Refuse(const std::string& message) { Refuse(package_, message); }
    void Refuse(const std::string& where, const std::string& message) {
        findings_.push_back({Finding::kError, where, message});
    }
    void Warn(const std::string& where, const std::string& message) {
        findings_.push_back({Finding::kWarning, where, message});
    }
    void Warn(const std::string& message) { Warn(package_, message); }
    bool Refused() const { return HasErrors(findings_); }

private:
    std::vector<Finding>& findings_;
    std::string package_;
};

// The name of the file header's machine field as the options name it:
// "i686", "x86_64", "machine 0x<hex>" for any other, "" when the file is no
// PE file.
std::string MachineName(const std::vector<uint8_t>& bytes) {
    std::optional<uint16_t> machine = ExecutableMachine(bytes.data(), bytes.size());
    if (!machine) return "";
    if (*machine == 0x14C) return "i686";
    if (*machine == 0x8664) return "x86_64";
    char other[32];
    std::snprintf(other, sizeof other, "machine 0x%04X", unsigned(*machine));
    return other;
}

void CheckMachine(Gate& gate, const std::vector<uint8_t>& bytes, const PublishOptions& options) {
    std::string machine = MachineName(bytes);
    if (machine.empty()) {
        gate.Refuse("not a Windows executable");
    } else if (machine != options.machine) {
        std::string says = "built for " + machine + ": clients of the " + options.machine +
                           " build take only an executable of their own machine, so every one of them would "
                           "refuse it";
        // The hint is for i686 clients only; with --machine x86_64, an i686 file gets the bare
        // refusal.
        if (options.machine == "i686")
            says += "; publish a package of build/i686/Launcher.exe, the build players get (or give --machine " +
                    machine + " for clients of that build)";
        gate.Refuse(says);
    }
}

// Returns the signer's certificate when the signature verifies.
std::vector<uint8_t> CheckSigned(Gate& gate, const fs::path& path, const std::vector<uint8_t>& bytes) {
    SignatureCheck signature = CheckSignature(path, bytes);
    switch (signature.result) {
    // Both refusals return an empty certificate, and PlanPublication still goes on to the
    // settings, so one run can report those too. It returns before the empty certificate would be
    // compared with a published one.
    case SignatureCheck::kUnsigned:
        gate.Refuse("the executable is not signed: clients hand over only to one signed by their own "
                    "certificate; sign it first, with a timestamp, then publish it");
        return {};
    case SignatureCheck::kDoesNotVerify:
        gate.Refuse(signature.problem + ": every client would refuse it; sign the packaged executable again");
        return {};
    case SignatureCheck::kVerifies:
        break;
    }
    if (!signature.timestamped)
        gate.Warn("signed without a timestamp: once the signing certificate expires, this signature no longer "
                  "verifies, so every client that has this version counts itself unsigned and refuses every "
                  "update after it, for good; sign with a timestamp (osslsigncode sign ... -ts <timestamp server>)");
    return signature.signer;
}

// What clients do after an executable of the same folder, already
// published, is replaced by this one.
void CheckPublishedBefore(Gate& gate, const ServerFile& executable, const std::vector<uint8_t>& signer,
                          const GlobalSettings& settings, const PublishOptions& options) {
    const std::string version = settings.version;
    std::error_code error;
    if (!fs::is_regular_file(executable.target, error)) return;
    const std::string where = Shown(executable.target);
    std::vector<uint8_t> published = ReadWholeFile(executable.target);
    // Each obstacle has two wordings: without --force an error saying what is in the way, with it
    // a warning saying what clients will do. Reporting does not return, so one run can list
    // several obstacles.
    auto report = [&](const std::string& message, const std::string& withForce) {
        if (options.force)
            gate.Warn(where, "--force: " + withForce);
        else
            gate.Refuse(where, message + "; --force publishes it all the same");
    };
    SignatureCheck before = CheckSignature(executable.target, published);
    // Certificates are compared only when the old signature verifies; otherwise the warning below
    // takes the place of the comparison.
    if (before.result == SignatureCheck::kVerifies && before.signer != signer)
        report("already published there, signed by another certificate: every client of that executable "
               "refuses this one and never updates again; publish into another folder, or sign with that certificate",
               "every client of the executable signed by the other certificate refuses this one and never "
               "updates again, until its player installs this one by hand");
    if (before.result != SignatureCheck::kVerifies)
        gate.Warn(where, std::string(before.result == SignatureCheck::kUnsigned ? "already published there, unsigned"
                                                                                 : "already published there, " +
                                                                                       before.problem) +
                             ": its signer cannot be compared with this one's; clients of it take this one only if "
                             "they run a build signed by this certificate");
    // Moving empties `published`, so this must follow the signature check above. The pointer
    // handed on shares ownership of the vector while pointing at its bytes.
    auto shared = std::make_shared<std::vector<uint8_t>>(std::move(published));
    std::optional<PackagedIdentity> packaged = PackagedSettings({shared, shared->data()}, shared->size());
    // Without packaged settings there is no gkey or version to compare, so only the signer
    // findings stand.
    if (!packaged) return;
    if (packaged->gkey != settings.gkey)
        report("already published there for another game ([global] gkey \"" + packaged->gkey + "\", this package's \"" +
                   settings.gkey + "\"): every client of that game refuses this one and never updates again; "
                   "publish each game into its own folder",
               "every client of the game with [global] gkey \"" + packaged->gkey +
                   "\" refuses this one and never updates again, until its player installs its own game by hand");
    Version old = ParseVersion(packaged->version), now = ParseVersion(version);
    // With this package at 1.6: over a published 1.5 it passes here; over 1.6 neither is newer, so
    // the first report below treats them as the same version; over 1.7 the second one describes a
    // step back.
    if (IsNewer(now, old)) return;
    std::string oldText = VersionText(old), nowText = VersionText(now);
    if (!IsNewer(old, now))
        report("already holds version " + oldText + ": clients that have it do not take this build, which is no "
                   "newer; raise [global] version",
               "clients of version " + oldText + " keep the build they have; only older clients take this one");
    else
        report("already holds version " + oldText + ", newer than this " + nowText + ": clients that have " + oldText +
                   " keep it, and the ones older than " + nowText + " would go to " + nowText + " instead",
               "clients of version " + nowText + " up to " + oldText + " keep what they have; only clients older "
               "than " + nowText + " take this one");
}

}  // namespace

Publication PlanPublication(const fs::path& signedPackage, const fs::path& folder, const PublishOptions& options) {
    Publication publication;
    Gate gate(publication.findings, signedPackage);
    std::vector<uint8_t> bytes = ReadWholeFile(signedPackage);
    CheckMachine(gate, bytes, options);
    if (gate.Refused()) return publication;
    std::vector<uint8_t> signer = CheckSigned(gate, signedPackage, bytes);

    // A copy, because `bytes` itself is still needed below as the content of the served
    // executable.
    auto shared = std::make_shared<std::vector<uint8_t>>(bytes);
    CClientConfig config;
    if (!config.OpenArchiveBytes({shared, shared->data()}, shared->size()) || !config.LoadIni("config/cg.txt") ||
        !config.ReadSettings()) {
        gate.Refuse("the executable carries no readable deployment package");
        return publication;
    }
    const GlobalSettings& s = config.Settings();
    // The settings every client of this package updates with: what validate
    // warns about is refused here too.
    for (Finding finding : UpdateSettingFindings(s)) {
        if (finding.severity == Finding::kWarning) finding.severity = Finding::kError;
        publication.findings.push_back(finding);
    }
    if (!s.server[0])
        gate.Refuse(Where("global", "server"), "empty: clients that take this package never look for an update again");
    if (gate.Refused()) return publication;

    // Takes the setting's text as written, not a parsed version: "1.6" becomes five bytes, CR and
    // LF included.
    std::string versionFile = std::string(s.version) + "\r\n";
    // The executable must stay first: the choice of setting name in the handler below and the
    // comparison with the published file both rely on index 0.
    std::vector<ServerFile> files = {{s.exeUrl, {}, bytes},
                                     {s.versionUrl, {}, std::vector<uint8_t>(versionFile.begin(), versionFile.end())}};
    for (ServerFile& file : files) {
        try {
            file.target = ServerFilePath(folder, file.urlPath);
        } catch (const std::runtime_error& e) {
            // Turning the exception into a finding lets the loop go on, so a bad exeUrl does not
            // hide a bad versionUrl.
            gate.Refuse(Where("global", &file == &files[0] ? "exeUrl" : "versionUrl"), e.what());
        }
    }
    if (gate.Refused()) return publication;
    // Comes last because it needs the resolved target and a signer whose signature verified. Under
    // --force its obstacles are warnings, so the files are still handed over.
    CheckPublishedBefore(gate, files[0], signer, s, options);
    if (!gate.Refused()) publication.files = std::move(files);
    return publication;
}

// For "/update/Launcher.exe?v=2" the query is cut off, the rest splits into "", "update" and
// "Launcher.exe", and the empty piece is dropped, giving root/update/Launcher.exe. Appending the
// text unsplit would let its leading slash replace the root.
fs::path ServerFilePath(const fs::path& root, const std::string& urlPath) {
    // The query, if any, is the server's business, not part of the file name.
    std::string path = urlPath.substr(0, urlPath.find('?'));
    fs::path relative;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        std::string piece = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Compares whole pieces, with the backslash as a separator too: "a\..\b" is refused, while
        // a name such as "a..b" passes.
        if (piece == "..") throw std::runtime_error("\"" + urlPath + "\" leaves the server's folder");
        if (!piece.empty() && piece != ".") relative /= fs::u8path(piece);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // The loop drops the empty piece after a trailing separator, so "update/" would otherwise pass
    // as a file named update. The emptiness test must come before back(), which is undefined on an
    // empty string.
    if (relative.empty() || path.empty() || path.back() == '/' || path.back() == '\\')
        throw std::runtime_error("\"" + urlPath + "\" names no file");
    return root / relative;
}
