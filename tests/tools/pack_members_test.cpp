// What goes into a package: only what the program reads and what the
// deployer names on purpose; never a key, a certificate or a file behind a
// link out of the folder; everything else listed as left out. And the
// deployment back out of a package, the deployer's folder mistakes, and
// --strict.
#include <gtest/gtest.h>
#include <cjson/cJSON.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "deployment_copy.h"
#include "deployment_diff.h"
#include "deployment_members.h"
#include "key_material.h"
#include "pack_command.h"
#include "deployment_cases.h"
#include "picture_codec.h"

namespace fs = std::filesystem;

namespace {

void WriteText(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    WriteBytes(path, {text.begin(), text.end()});
}

std::set<std::string> MemberNames(const std::string& package) {
    std::vector<uint8_t> packed = ReadBytes(package);
    ArchiveSpan span = FindAppendedArchive(packed.data(), packed.size());
    ZipReader reader;
    EXPECT_TRUE(reader.Open(packed.data() + span.offset, span.length));
    std::vector<std::string> names = reader.Names();
    return {names.begin(), names.end()};
}

// The sample's members: its settings, background, sheet, logo and the three
// pictures of each of its six button links.
std::set<std::string> SampleMembers() {
    std::set<std::string> names = {"config/cg.txt", "config/main1.png", "config/style.png", "config/logo.png"};
    for (int link : {1, 2, 3, 4, 6, 7})
        for (const char* state : {"n", "d", "o"}) names.insert("config/" + std::to_string(link) + "_" + state + ".png");
    return names;
}

const char kPemKey[] = "-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBgkqhkiG9w0BAQEFAASC\n-----END PRIVATE KEY-----\n";

// A deployment folder as deployers leave it: their signing key, a
// repository, editor backups, a thumbnail cache, a picture nothing names
// and a link to a key outside the folder.
class ClutteredDeployment : public PackCommand {
protected:
    void SetUp() override {
        PackCommand::SetUp();
        WriteText(deployment_.Path("signer.key"), kPemKey);
        WriteText(deployment_.Path("config/certificate.dat"), kPemKey);  // a PEM under another name
        WriteText(deployment_.Path(".git/HEAD"), "ref: refs/heads/main\n");
        WriteText(deployment_.Path(".git/config"), "[core]\n");
        WriteText(deployment_.Path("config/cg.txt~"), "[global]\n");
        WriteText(deployment_.Path("Thumbs.db"), "thumbs");
        WriteText(Scratch("secret.key"), kPemKey);
        fs::create_symlink(Scratch("secret.key"), deployment_.Path("config/secret.png"));
        fs::create_symlink("main1.png", deployment_.Path("config/inside.png"));
        fs::create_symlink("nowhere.png", deployment_.Path("config/gone.png"));
    }
    DeploymentCopy deployment_;
};

TEST_F(ClutteredDeployment, PacksOnlyWhatTheProgramReadsAndListsTheRest) {
    const std::string out = Scratch("packed.exe");
    ASSERT_EQ(Run(base_ + " " + deployment_.Path() + " " + out), 0) << Log();
    EXPECT_EQ(MemberNames(out), SampleMembers()) << Log();
    const std::string log = Log();
    for (const char* said : {
             "note: .git/: left out: 2 files the program never reads",
             "note: signer.key: left out: a private key or certificate: never packed",
             "note: config/certificate.dat: left out: a private key or certificate: never packed",
             "note: config/cg.txt~: left out: the program reads no such member (9 bytes); --include 'config/cg.txt~' "
             "packs it on purpose",
             "note: Thumbs.db: left out",
             "note: config/downarrow.jpg: left out",
             "note: config/secret.png: left out: a link to \"",
             "outside the deployment folder: never followed",
             "note: config/gone.png: left out: a link to \"nowhere.png\", which does not exist: never followed",
             "note: config/inside.png: left out: the program reads no such member",
         })
        EXPECT_NE(log.find(said), std::string::npos) << said << "\n" << log;
}

TEST_F(ClutteredDeployment, PacksWhatAnIncludeNamesAndRefusesKeysAndLinksOut) {
    const std::string out = Scratch("packed.exe");
    ASSERT_EQ(Run("--include 'config/*.jpg' --include 'config/inside.png' " + base_ + " " + deployment_.Path() + " " +
                  out),
              0)
        << Log();
    std::set<std::string> expected = SampleMembers();
    expected.insert("config/downarrow.jpg");
    expected.insert("config/inside.png");  // a link inside the folder: its target's bytes
    EXPECT_EQ(MemberNames(out), expected) << Log();
    EXPECT_EQ(Member(out, "config/inside.png"), ReadBytes(deployment_.Path("config/main1.png")));

    struct Refused {
        const char* include;
        const char* says;
    } refused[] = {
        {"'*.key'", "error: signer.key: a private key or certificate: refused"},
        {"'**'", "error: config/certificate.dat: a private key or certificate: refused"},
        {"config/secret.png", "error: config/secret.png: a link to \""},
    };
    // A pattern naming nothing: packed all the same, with a warning naming it; --strict fails.
    fs::remove(out);
    EXPECT_EQ(Run("--include 'config/*.jpeg' --include 'config/*.jpg' " + base_ + " " + deployment_.Path() + " " + out),
              0)
        << Log();
    EXPECT_NE(Log().find("warning: --include 'config/*.jpeg': names no file of the folder"), std::string::npos)
        << Log();
    EXPECT_EQ(Log().find("--include 'config/*.jpg'"), std::string::npos) << Log();
    EXPECT_EQ(Run("validate --strict --include 'Config/**' " + deployment_.Path()), 1) << Log();
    EXPECT_NE(Log().find("warning: --include 'Config/**': names no file"), std::string::npos) << Log();

    for (const Refused& r : refused) {
        fs::remove(out);
        EXPECT_EQ(Run("--include " + std::string(r.include) + " " + base_ + " " + deployment_.Path() + " " + out), 1)
            << r.include;
        EXPECT_NE(Log().find(r.says), std::string::npos) << r.include << "\n" << Log();
        EXPECT_FALSE(fs::exists(out)) << r.include;
    }
}

TEST(IncludePatterns, MatchNamesAsGlobDoes) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"config/*.jpg", "config/downarrow.jpg", true},
        {"config/*.jpg", "config/sub/downarrow.jpg", false},  // "*" stops at "/"
        {"config/**.jpg", "config/sub/downarrow.jpg", true},
        {"**", "any/thing/at/all", true},
        {"*.key", "signer.key", true},
        {"*.key", "config/signer.key", false},
        {"config/?_n.png", "config/1_n.png", true},
        {"config/?_n.png", "config/10_n.png", false},
        {"config/cg.txt", "config/CG.txt", false},  // names are exact, as the program's
        {"config/*", "config", false},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(KeysAndCertificates, AreKnownByNameOrContent) {
    auto bytes = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
    EXPECT_TRUE(IsKeyOrCertificate("signer.KEY", {}));
    EXPECT_TRUE(IsKeyOrCertificate("release.pfx", {}));
    EXPECT_TRUE(IsKeyOrCertificate("notes.txt", bytes(kPemKey)));
    // PKCS#12: SEQUENCE (long length), then INTEGER 3.
    EXPECT_TRUE(IsKeyOrCertificate("bundle.bin", {0x30, 0x82, 0x09, 0xC1, 0x02, 0x01, 0x03, 0x30}));
    for (const char* picture : {"config/main1.png", "config/style.png", "config/downarrow.jpg", "config/1_n.png"})
        EXPECT_FALSE(IsKeyOrCertificate(picture, ReadBytes(FixturePath(std::string("deployment/") + picture))))
            << picture;
    EXPECT_FALSE(IsKeyOrCertificate("config/cg.txt", bytes("[global]\r\ntitle=x\r\n")));
    EXPECT_FALSE(IsKeyOrCertificate("notes.txt", bytes("-----BEGIN of the notes, not a PEM block")));
    for (const char* name : {"deploy.PPK", "key.p8", "store.JKS", "app.keystore", "strong.snk", "chain.p7b"})
        EXPECT_TRUE(IsKeyOrCertificate(name, {})) << name;
}

// Keys and certificates as key tools write them, made by openssl here, and
// packed under harmless names through an include of everything: the binary
// (DER) forms, a PEM block after the texts openssl prints before it, and a
// link whose own name hides the key name of its target.
TEST_F(PackCommand, RefusesKeysAndCertificatesInEveryFormKeyToolsWrite) {
    DeploymentCopy deployment;
    const std::string made = Scratch("made"), config = deployment.Path("config");
    fs::create_directories(made);
    const std::string k = made + "/k.pem", c = made + "/c.pem", p12 = made + "/b.p12";
    const std::string quiet = " 2>/dev/null";
    const std::vector<std::string> steps = {
        "openssl req -x509 -newkey rsa:2048 -nodes -keyout " + k + " -out " + c + " -subj /CN=pack -days 1" + quiet,
        "openssl pkcs12 -export -in " + c + " -inkey " + k + " -out " + p12 + " -passout pass:x" + quiet,
        "openssl pkcs12 -in " + p12 + " -nodes -passin pass:x -out " + config + "/exported.txt" + quiet,
        "openssl pkey -in " + k + " -outform DER -out " + config + "/pkcs8.bin",
        "openssl rsa -in " + k + " -traditional -outform DER -out " + config + "/pkcs1.bin" + quiet,
        "openssl pkcs8 -topk8 -in " + k + " -v2 aes-256-cbc -passout pass:x -outform DER -out " + config +
            "/encrypted.bin",
        "openssl ecparam -name prime256v1 -genkey -noout -outform DER -out " + config + "/ec.bin",
        "openssl genpkey -algorithm ed25519 -outform DER -out " + config + "/ed25519.bin",
        "openssl x509 -in " + c + " -outform DER -out " + config + "/certificate.bin",
        "openssl crl2pkcs7 -nocrl -certfile " + c + " -outform DER -out " + config + "/chain.bin",
        "cp " + p12 + " " + config + "/bundle.bin",
    };
    for (const std::string& step : steps) ASSERT_EQ(std::system(step.c_str()), 0) << step;
    // The PEM block is not at the start: openssl writes "Bag Attributes" before it.
    std::vector<uint8_t> exported = ReadBytes(config + "/exported.txt");
    ASSERT_EQ(std::string(exported.begin(), exported.begin() + 14), "Bag Attributes");
    WriteText(config + "/Deploy.PPK", "PuTTY key, by its name\n");
    WriteText(deployment.Path("signing.p8"), "a key, by its name\n");
    fs::create_symlink("../signing.p8", config + "/picture.png");

    const std::string out = Scratch("packed.exe");
    EXPECT_EQ(Run("--include 'config/**' " + base_ + " " + deployment.Path() + " " + out), 1) << Log();
    EXPECT_FALSE(fs::exists(out));
    for (const char* name : {"exported.txt", "pkcs8.bin", "pkcs1.bin", "encrypted.bin", "ec.bin", "ed25519.bin",
                             "certificate.bin", "chain.bin", "bundle.bin", "Deploy.PPK", "picture.png"})
        EXPECT_NE(Log().find("error: config/" + std::string(name) + ": a private key or certificate: refused"),
                  std::string::npos)
            << name << "\n" << Log();
    // Left out, they are still named as what they are.
    EXPECT_EQ(Run("validate " + deployment.Path()), 0) << Log();
    EXPECT_NE(Log().find("note: config/pkcs1.bin: left out: a private key or certificate: never packed"),
              std::string::npos)
        << Log();

    // A package made before: the key inside is found whole, not by its first bytes.
    std::vector<uint8_t> package = ReadBytes(base_);
    std::vector<uint8_t> archive = ZipArchive({{"config/cg.txt", ReadBytes(deployment.Path("config/cg.txt"))},
                                               {"config/exported.txt", exported},
                                               {"config/pkcs1.bin", ReadBytes(config + "/pkcs1.bin")}});
    package.insert(package.end(), archive.begin(), archive.end());
    WriteBytes(Scratch("old.exe"), package);
    EXPECT_EQ(Run("validate " + Scratch("old.exe")), 1);
    for (const char* name : {"config/exported.txt", "config/pkcs1.bin"})
        EXPECT_NE(Log().find("error: " + std::string(name) + ": a private key or certificate inside the package"),
                  std::string::npos)
            << name << "\n" << Log();
}

// A BMP with run-length-encoded rows (which GDI+, the program's decoder,
// shows) decodes natively to the very pixels ImageMagick gives.
TEST_F(PackCommand, DecodesRunLengthEncodedBmps) {
    const std::string png = FixturePath("deployment/config/main1.png");
    for (const char* depth : {"256", "16"}) {
        const std::string bmp = Scratch("rle.bmp"), raw = Scratch("rle.rgba");
        const std::string make = std::string("convert ") + png + " -colors " + depth +
                                 " -type Palette -compress RLE bmp3:" + bmp + " && convert " + bmp + " rgba:" + raw;
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
        auto archive = std::make_shared<std::vector<uint8_t>>(ZipArchive({{"config/main1.png", ReadBytes(bmp)}}));
        CClientConfig config;
        ASSERT_TRUE(config.OpenBareArchive({archive, archive->data()}, archive->size()));
        DecodedPicture decoded = DecodeMember(config, "config/main1.png");
        ASSERT_EQ(decoded.result, DecodedPicture::kDecoded) << depth << ": " << decoded.problem;
        std::vector<uint8_t> expected = ReadBytes(raw);
        ASSERT_EQ(size_t(decoded.picture.width) * size_t(decoded.picture.height) * 4, expected.size()) << depth;
        EXPECT_TRUE(std::memcmp(decoded.picture.pixels.data(), expected.data(), expected.size()) == 0) << depth;
    }
}

// A deployment given one folder too deep or too high says which to give.
TEST_F(PackCommand, NamesTheFolderToGiveWhenTheSettingsLieElsewhere) {
    DeploymentCopy deployment;
    EXPECT_EQ(Run("validate " + deployment.Path("config")), 1);
    EXPECT_NE(Log().find("holds \"cg.txt\" itself: it is the settings folder \"config\"; give the deployment folder "
                         "that holds it (" + fs::path(deployment.Path("config")).parent_path().string() + ")"),
              std::string::npos)
        << Log();
    const std::string above = Scratch("above");
    fs::create_directories(above);
    fs::rename(deployment.Path(), above + "/my-game");
    EXPECT_EQ(Run("validate " + above), 1);
    EXPECT_NE(Log().find("the settings text is \"my-game/config/cg.txt\": give the deployment folder " + above +
                         "/my-game instead"),
              std::string::npos)
        << Log();
    fs::rename(above + "/my-game", deployment.Path());
}

TEST_F(PackCommand, NeverFollowsTheSettingsTextOutOfTheFolder) {
    DeploymentCopy deployment;
    fs::copy_file(deployment.Path("config/cg.txt"), Scratch("cg.txt"));
    fs::remove(deployment.Path("config/cg.txt"));
    fs::create_symlink(Scratch("cg.txt"), deployment.Path("config/cg.txt"));
    EXPECT_EQ(Run("validate " + deployment.Path()), 1);
    EXPECT_NE(Log().find("error: config/cg.txt: a link to \"" + Scratch("cg.txt") +
                         "\", outside the deployment folder: pack never follows it; copy the file into the folder"),
              std::string::npos)
        << Log();
}

TEST_F(PackCommand, ExtractGivesThePackagedDeploymentBackIntoANewFolderOnly) {
    DeploymentCopy deployment;
    const std::string out = Scratch("packed.exe");
    ASSERT_EQ(Run(base_ + " " + deployment.Path() + " " + out), 0) << Log();
    const std::string folder = Scratch("extracted");
    ASSERT_EQ(Run("extract " + out + " " + folder), 0) << Log();
    for (const std::string& name : SampleMembers())
        EXPECT_EQ(ReadBytes(folder + "/" + name), ReadBytes(deployment.Path(name))) << name;
    EXPECT_FALSE(fs::exists(folder + "/config/downarrow.jpg"));
    // Packed again from the folder, it is the same package.
    ASSERT_EQ(Run(base_ + " " + folder + " " + Scratch("again.exe")), 0) << Log();
    EXPECT_EQ(ReadBytes(Scratch("again.exe")), ReadBytes(out));

    EXPECT_EQ(Run("extract " + out + " " + folder), 1);
    EXPECT_NE(Log().find("exists already"), std::string::npos) << Log();
    EXPECT_EQ(Run("extract " + base_ + " " + Scratch("none")), 1);
    EXPECT_FALSE(fs::exists(Scratch("none")));

    // No folder given: nothing goes into the current one.
    const std::string current = Scratch("current");
    fs::create_directories(current + "/config");
    WriteText(current + "/config/cg.txt", "the deployer's own\n");
    const std::string inCurrent = "cd " + current + " && " + std::string(PACK_TOOL) + " extract " + out + " '' >" +
                                  Scratch("log") + " 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(inCurrent.c_str())), 2) << Log();
    const std::vector<uint8_t> own = ReadBytes(current + "/config/cg.txt");
    EXPECT_TRUE(std::string(own.begin(), own.end()) == "the deployer's own\n") << "replaced";
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(current), fs::recursive_directory_iterator()), 2);
}

// A package is a file of unknown origin: a member name that would lead out
// of the folder stops the extraction before anything is written, and the
// folder is not made.
TEST_F(PackCommand, ExtractWritesNothingForAMemberNameLeavingTheFolder) {
    const std::vector<uint8_t> settings = ReadBytes(FixturePath("deployment/config/cg.txt"));
    const std::string outside = Scratch("outside");
    const std::string names[] = {"../outside", outside, "C:outside", "config\\..\\..\\outside", "",
                                 "config/./../../outside", "config//outside", "config/."};
    for (const std::string& name : names) {
        std::vector<uint8_t> package = ReadBytes(base_);
        std::vector<uint8_t> archive = ZipArchive({{"config/cg.txt", settings}, {name, {'x'}}});
        package.insert(package.end(), archive.begin(), archive.end());
        WriteBytes(Scratch("crafted.exe"), package);
        const std::string folder = Scratch("extracted");
        EXPECT_EQ(Run("extract " + Scratch("crafted.exe") + " " + folder), 1) << name << "\n" << Log();
        EXPECT_NE(Log().find("would leave the folder"), std::string::npos) << name << "\n" << Log();
        EXPECT_FALSE(fs::exists(folder)) << name;
        EXPECT_FALSE(fs::exists(outside)) << name;
        EXPECT_EQ(std::distance(fs::directory_iterator(Scratch("")), fs::directory_iterator()), 2) << name;  // log, package
        fs::remove_all(folder);
    }
}

TEST_F(PackCommand, StrictFailsOnWarningsAndWritesNothing) {
    DeploymentCopy deployment;
    deployment.Set("global", "titel", "x");
    EXPECT_EQ(Run("validate " + deployment.Path()), 0) << Log();
    EXPECT_EQ(Run("validate --strict " + deployment.Path()), 1) << Log();
    EXPECT_NE(Log().find("warning: config/cg.txt line 5 [global] titel: `titel`: unknown key; did you mean `title`?"),
              std::string::npos)
        << Log();
    const std::string out = Scratch("packed.exe");
    EXPECT_EQ(Run("--strict " + base_ + " " + deployment.Path() + " " + out), 1);
    EXPECT_NE(Log().find("not written (--strict: warnings fail)"), std::string::npos) << Log();
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(Run("--strict --list " + out), 2) << "options of packing only";
}

// A package whose settings text went in as UTF-8 (by another tool) shows
// players garbled texts: validating it says so, packing it again converts it.
TEST_F(PackCommand, APackagedUtf8TextIsFoundAndPackedAgainAsGbk) {
    DeploymentCopy deployment;
    const std::string settings = deployment.Path("config/cg.txt");
    const std::vector<uint8_t> gbk = ReadBytes(settings);
    ASSERT_EQ(std::system(("iconv -f GBK -t UTF-8 " + settings + " >" + Scratch("utf8.txt")).c_str()), 0);
    fs::copy_file(Scratch("utf8.txt"), settings, fs::copy_options::overwrite_existing);
    const std::string raw = Scratch("raw.exe");
    WriteBytes(raw, Concat(ReadBytes(base_), ZipFolder(deployment.Path())));
    EXPECT_EQ(Run("validate " + raw), 0) << Log();
    EXPECT_NE(Log().find("warning: config/cg.txt: packaged as UTF-8, which the client shows garbled"),
              std::string::npos)
        << Log();
    ASSERT_EQ(Run("--include 'config/*.jpg' " + base_ + " " + raw + " " + Scratch("again.exe")), 0) << Log();
    EXPECT_EQ(Member(Scratch("again.exe"), "config/cg.txt"), gbk);
    // Validating a package checks what players have: --include has nothing to choose there.
    EXPECT_EQ(Run("validate --include 'config/*.jpg' " + raw), 0) << Log();
    EXPECT_NE(Log().find("--include chooses among a folder's files: a package keeps the members it was packed with"),
              std::string::npos)
        << Log();
}

// A package made before pack chose its members carries the whole folder:
// validating it finds the key every player has; packing it again onto a
// newer base takes what a folder would give, and says what stays out.
TEST_F(PackCommand, PacksAnOlderPackageAgainWithTheMembersOfAFolder) {
    DeploymentCopy deployment;
    WriteText(deployment.Path("signer.key"), kPemKey);
    WriteText(deployment.Path("config/exported.txt"), kPemKey);  // a key by its content
    WriteText(deployment.Path("Thumbs.db"), "thumbs");
    WriteText(deployment.Path(".git/HEAD"), "ref: refs/heads/main\n");
    const std::string old = Scratch("old.exe");
    WriteBytes(old, Concat(ReadBytes(base_), ZipFolder(deployment.Path())));  // every file, as pack once did
    EXPECT_EQ(Run("validate " + old), 1);
    EXPECT_NE(Log().find("error: signer.key: a private key or certificate inside the package: every player has it"),
              std::string::npos)
        << Log();

    const std::string out = Scratch("new.exe");
    ASSERT_EQ(Run(base_ + " " + old + " " + out), 0) << Log();
    EXPECT_EQ(MemberNames(out), SampleMembers()) << Log();
    for (const char* said : {
             "warning: signer.key: left out: a private key or certificate the old package gave every player",
             "warning: config/exported.txt: left out: a private key or certificate the old package gave every player",
             "note: Thumbs.db: left out: the program reads no such member (6 bytes); --include 'Thumbs.db' packs it "
             "on purpose",
             "note: config/downarrow.jpg: left out",
             "note: .git/: left out: 1 file the program never reads",
         })
        EXPECT_NE(Log().find(said), std::string::npos) << said << "\n" << Log();
    EXPECT_EQ(Run("--strict " + base_ + " " + old + " " + Scratch("strict.exe")), 1) << Log();
    EXPECT_FALSE(fs::exists(Scratch("strict.exe")));

    // What --include names goes in again; a key it names is refused.
    ASSERT_EQ(Run("--include 'config/*.jpg' --include Thumbs.db " + base_ + " " + old + " " + out), 0) << Log();
    std::set<std::string> expected = SampleMembers();
    expected.insert({"config/downarrow.jpg", "Thumbs.db"});
    EXPECT_EQ(MemberNames(out), expected) << Log();
    EXPECT_EQ(Member(out, "config/downarrow.jpg"), ReadBytes(deployment.Path("config/downarrow.jpg")));
    EXPECT_EQ(Run("--include '*.key' " + base_ + " " + old + " " + Scratch("keyed.exe")), 1) << Log();
    EXPECT_NE(Log().find("error: signer.key: a private key or certificate: refused"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("warning: signer.key"), std::string::npos) << Log();
    EXPECT_FALSE(fs::exists(Scratch("keyed.exe")));
}

TEST(MemberChecks, WarnAboutMembersTheProgramCannotReadAndPicturesLargerThanAScreen) {
    DeploymentCopy deployment;
    WriteText(deployment.Path("config/huge.dat"), "");
    fs::resize_file(deployment.Path("config/huge.dat"), (64u << 20) + 1);
    // The selection alone: zipping 64 MiB would only cost time.
    std::vector<Finding> selected = SelectMembers(deployment.Path(), {"config/huge.dat"}).findings;
    EXPECT_TRUE(Has(selected, Finding::kWarning, "config/huge.dat",
                    "67108865 bytes (64 MiB): the program reads no member over 64 MiB"))
        << Describe(selected);
    fs::remove(deployment.Path("config/huge.dat"));
    Picture big(2000, 1200, Rgba{10, 20, 30, 255});
    WriteBytes(deployment.Path("config/main1.png"), EncodePng(big));
    std::vector<Finding> findings = deployment.Check();
    EXPECT_TRUE(Has(findings, Finding::kWarning, "config/main1.png",
                    "2000x1200: the launcher takes its background's size, larger than a 1920x1080 screen"))
        << Describe(findings);
}

}  // namespace

namespace {

// Pictures in the program's other formats are decoded natively too, so the
// sizes and pieces are checked as pack.exe checks them; pack.exe reads the
// same table under Wine.
TEST_F(PackCommand, ChecksTheTableOfDeploymentsBothBuildsAreRunOn) {
    std::vector<DeploymentCase> cases = ReadDeploymentCases(DEPLOYMENT_CASES);
    ASSERT_GE(cases.size(), 5u);
    for (const DeploymentCase& c : cases) {
        EXPECT_EQ(Run("validate " + std::string(TOOL_DEPLOYMENTS) + "/" + c.deployment), c.status) << c.deployment
                                                                                                   << "\n" << Log();
        EXPECT_EQ(Lines(TableFindings(Log(), TOOL_DEPLOYMENTS)), Lines(c.findings)) << c.deployment;
    }
}

}  // namespace

namespace {

TEST_F(PackCommand, ListTellsTheVersionMachineAndSignature) {
    ASSERT_EQ(Run("--list " + FixturePath("signed-x86_64.exe")), 0) << Log();
    EXPECT_NE(Log().find("\nversion 1.0, built for x86_64, signed by \"Packaging test\", without a timestamp"),
              std::string::npos)
        << Log();
    DeploymentCopy deployment;
    deployment.Set("global", "version", "2.3");
    const std::string out = Scratch("packed.exe");
    ASSERT_EQ(Run(base_ + " " + deployment.Path() + " " + out), 0) << Log();
    ASSERT_EQ(Run("--list " + out), 0) << Log();
    EXPECT_NE(Log().find("\nversion 2.3, built for i686, not signed\n"), std::string::npos) << Log();

    // Countersigned by a time-stamping authority of the test's own.
    const std::string tsa = Scratch("tsa");
    const std::string sign =
        "openssl req -x509 -newkey rsa:2048 -nodes -keyout " + tsa + ".key -out " + tsa +
        ".pem -days 2 -subj /CN=TSA -addext extendedKeyUsage=critical,timeStamping >/dev/null 2>&1 && "
        "osslsigncode sign -certs " + FixturePath("cert.pem") + " -key " + FixturePath("key.pem") + " -TSA-certs " +
        tsa + ".pem -TSA-key " + tsa + ".key -in " + out + " -out " + Scratch("stamped.exe") + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(sign.c_str()), 0);
    ASSERT_EQ(Run("--list " + Scratch("stamped.exe")), 0) << Log();
    EXPECT_NE(Log().find("\nversion 2.3, built for i686, signed by \"Packaging test\", with a timestamp\n"),
              std::string::npos)
        << Log();
}

struct JsonDeleter {
    void operator()(cJSON* json) const { cJSON_Delete(json); }
};

TEST_F(PackCommand, JsonReportsCarryEveryFindingWithItsPlace) {
    DeploymentCopy deployment;
    deployment.Set("global", "titel", "x");
    deployment.Set("gamebutton1", "image", "0");
    EXPECT_EQ(Run("validate --json " + deployment.Path()), 1);
    std::unique_ptr<cJSON, JsonDeleter> report(cJSON_Parse(Log().c_str()));
    ASSERT_TRUE(report) << "nothing but JSON on the output\n" << Log();
    EXPECT_TRUE(cJSON_IsFalse(cJSON_GetObjectItem(report.get(), "ok")));
    bool unknownKey = false, brokenButton = false;
    cJSON* finding = nullptr;
    cJSON_ArrayForEach(finding, cJSON_GetObjectItem(report.get(), "findings")) {
        auto text = [&](const char* name) {
            cJSON* item = cJSON_GetObjectItem(finding, name);
            return std::string(cJSON_IsString(item) ? item->valuestring : "");
        };
        cJSON* line = cJSON_GetObjectItem(finding, "line");
        if (text("key") == "titel")
            unknownKey = text("severity") == "warning" && text("file") == "config/cg.txt" && text("section") == "global" &&
                         cJSON_IsNumber(line) && line->valueint == 5 &&
                         text("message") == "`titel`: unknown key; did you mean `title`?";
        if (text("section") == "gamebutton1" && text("key") == "image") brokenButton = text("severity") == "error";
    }
    EXPECT_TRUE(unknownKey) << Log();
    EXPECT_TRUE(brokenButton) << Log();

    ASSERT_EQ(Run("--list --json " + FixturePath("signed-x86_64.exe")), 0) << Log();
    std::unique_ptr<cJSON, JsonDeleter> list(cJSON_Parse(Log().c_str()));
    ASSERT_TRUE(list) << Log();
    EXPECT_STREQ(cJSON_GetStringValue(cJSON_GetObjectItem(list.get(), "signer")), "Packaging test");
    EXPECT_STREQ(cJSON_GetStringValue(cJSON_GetObjectItem(list.get(), "machine")), "x86_64");
    EXPECT_GE(cJSON_GetArraySize(cJSON_GetObjectItem(list.get(), "members")), 22);
    EXPECT_EQ(Run("--json " + base_ + " " + deployment.Path() + " " + Scratch("x.exe")), 2) << "validate and --list only";

    // What cannot be read at all is a finding of the report too.
    EXPECT_EQ(Run("validate --json " + base_), 1);
    std::unique_ptr<cJSON, JsonDeleter> unread(cJSON_Parse(Log().c_str()));
    ASSERT_TRUE(unread) << "nothing but JSON on the output\n" << Log();
    EXPECT_TRUE(cJSON_IsFalse(cJSON_GetObjectItem(unread.get(), "ok")));
    cJSON* only = cJSON_GetArrayItem(cJSON_GetObjectItem(unread.get(), "findings"), 0);
    ASSERT_TRUE(only) << Log();
    EXPECT_STREQ(cJSON_GetStringValue(cJSON_GetObjectItem(only, "severity")), "error");
    EXPECT_NE(std::string(cJSON_GetStringValue(cJSON_GetObjectItem(only, "message")))
                  .find("neither a deployment folder nor a packaged executable"),
              std::string::npos)
        << Log();
}

}  // namespace

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The settings as the program reads them: letter case of names and a key
// given twice (the later counts) make no difference; values, added and
// dropped keys, and members do.
TEST(DeploymentDiff, NamesTheSettingsAndMembersThatDiffer) {
    std::vector<ArchiveMember> first = {
        {"config/cg.txt", Bytes("[global]\r\ntitle=A\r\nversion=1.0\r\nport=80\r\nlinkCount=1\r\n[link1]\r\ntype=4\r\n")},
        {"config/logo.png", Bytes("logo")},
        {"config/old.png", Bytes("old")},
    };
    std::vector<ArchiveMember> second = {
        {"config/cg.txt", Bytes("[Global]\r\nTitle=A\r\nversion=1.0\r\nversion=1.1\r\nlinkCount=1\r\n[link1]\r\ntype=4\r\n"
                                "url=x\r\n")},
        {"config/logo.png", Bytes("logo!")},
        {"config/new.png", Bytes("new")},
    };
    const std::vector<std::string> expected = {
        "settings [global] version: \"1.0\" in the first, \"1.1\" in the second",
        "settings [global] port: only in the first (\"80\")",
        "settings [link1] url: only in the second (\"x\")",
        "member config/logo.png: differs (4 bytes in the first, 5 in the second)",
        "member config/old.png: only in the first",
        "member config/new.png: only in the second",
    };
    EXPECT_EQ(DiffDeployments(first, second), expected);
    EXPECT_TRUE(DiffDeployments(first, first).empty());
}

// A member the other deployment names in other letters' case is one line,
// not one "only in" for each name.
TEST(DeploymentDiff, TellsAMemberRenamedInLetterCaseOnce) {
    const std::vector<uint8_t> settings = Bytes("[global]\r\nlinkCount=1\r\n");
    struct Case {
        const char* name;
        std::vector<ArchiveMember> first, second;
        std::vector<std::string> expected;
    } cases[] = {
        {"the same bytes",
         {{"config/Main1.png", Bytes("bg")}},
         {{"config/main1.png", Bytes("bg")}},
         {"member config/Main1.png: named config/main1.png in the second, in other letters' case (the program asks "
          "for each name exactly)"}},
        {"other bytes",
         {{"config/main1.png", Bytes("bg")}},
         {{"CONFIG/MAIN1.PNG", Bytes("bg2")}},
         {"member config/main1.png: named CONFIG/MAIN1.PNG in the second, in other letters' case (the program asks "
          "for each name exactly), and differs (2 bytes in the first, 3 in the second)"}},
        {"two of one name in the second",
         {{"config/logo.png", Bytes("l")}},
         {{"config/Logo.png", Bytes("l")}, {"config/LOGO.png", Bytes("l")}},
         {"member config/logo.png: named config/LOGO.png in the second, in other letters' case (the program asks "
          "for each name exactly)",
          "member config/Logo.png: only in the second"}},
        {"the exact name in both, another case besides",
         {{"config/logo.png", Bytes("l")}},
         {{"config/logo.png", Bytes("l")}, {"config/Logo.png", Bytes("l")}},
         {"member config/Logo.png: only in the second"}},
    };
    for (Case& c : cases) {
        c.first.push_back({"config/cg.txt", settings});
        c.second.push_back({"config/cg.txt", settings});
        EXPECT_EQ(DiffDeployments(c.first, c.second), c.expected) << c.name;
    }
}

TEST_F(PackCommand, DiffComparesFoldersAndPackagesAsTheProgramSeesThem) {
    DeploymentCopy deployment;
    const std::string out = Scratch("packed.exe");
    ASSERT_EQ(Run(base_ + " " + deployment.Path() + " " + out), 0) << Log();
    EXPECT_EQ(Run("diff " + deployment.Path() + " " + out), 0) << Log();
    EXPECT_NE(Log().find("do not differ"), std::string::npos) << Log();
    deployment.Set("global", "version", "1.1");
    EXPECT_EQ(Run("diff " + out + " " + deployment.Path()), 1) << Log();
    EXPECT_EQ(Log(), "settings [global] version: \"1.0\" in the first, \"1.1\" in the second\n");
    // Trouble is not a difference: as diff, status 2.
    EXPECT_EQ(Run("diff " + base_ + " " + deployment.Path()), 2) << "no deployment behind the image\n" << Log();
    EXPECT_EQ(Run("diff " + out + " " + Scratch("none")), 2) << "no such file\n" << Log();
    deployment.Remove("config/cg.txt");
    EXPECT_EQ(Run("diff " + out + " " + deployment.Path()), 2) << "no settings text\n" << Log();
}

}  // namespace
