// The deployer's packing tool: what it refuses and what it reports.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "config/pe_image.h"
#include "config/zip_reader.h"
#include "deployment_check.h"
#include "fixtures/test_files.h"
#include "zip_folder.h"

namespace fs = std::filesystem;

namespace {

// A private copy of the sample deployment that a case may break.
class Deployment {
public:
    Deployment() : dir_(fs::temp_directory_path() / ("deployment-" + std::to_string(counter_++) + "-" +
                                                       std::to_string(::getpid()))) {
        fs::remove_all(dir_);
        fs::copy(FixturePath("deployment"), dir_, fs::copy_options::recursive);
    }
    ~Deployment() { fs::remove_all(dir_); }

    std::string Path(const std::string& name = "") const { return (dir_ / name).string(); }
    void Replace(const std::string& from, const std::string& to) {
        std::vector<uint8_t> bytes = ReadBytes(Path("config/cg.txt"));
        std::string text(bytes.begin(), bytes.end());
        size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        WriteBytes(Path("config/cg.txt"), {text.begin(), text.end()});
    }
    void Remove(const std::string& name) { ASSERT_TRUE(fs::remove(Path(name))) << name; }
    void Truncate(const std::string& name, size_t size) { fs::resize_file(Path(name), size); }

    std::vector<Finding> Check() const {
        std::vector<uint8_t> file = Concat(ReadBytes(FixturePath("hello-x86_64.exe")), ZipFolder(dir_.string()));
        size_t size = file.size();
        return CheckPackage(Shared(std::move(file)), size);
    }

private:
    static inline int counter_ = 0;
    fs::path dir_;
};

std::string Describe(const std::vector<Finding>& findings) {
    std::string text;
    for (const Finding& f : findings)
        text += (f.severity == Finding::kError ? "error: " : "warning: ") + f.where + ": " + f.message + "\n";
    return text;
}

TEST(PackCheck, TheSampleDeploymentPassesWithItsCommentedMenu) {
    std::vector<Finding> findings = Deployment().Check();
    EXPECT_FALSE(HasErrors(findings)) << Describe(findings);
    ASSERT_EQ(findings.size(), 1u) << Describe(findings);
    EXPECT_EQ(findings[0].where, "config/cg.txt [menu2]");
}

struct BrokenCase {
    const char* name;
    std::function<void(Deployment&)> breakIt;
    Finding::Severity severity;
    const char* where;
    const char* message;  // part of the message
};

const BrokenCase kBroken[] = {
    {"no settings text", [](Deployment& d) { d.Remove("config/cg.txt"); }, Finding::kError, "config/cg.txt",
     "读取ini文件失败"},
    {"no link", [](Deployment& d) { d.Replace("linkCount=7", "linkCount=0"); }, Finding::kError,
     "config/cg.txt [global] linkCount", "at least 1"},
    {"no launcher background", [](Deployment& d) { d.Remove("config/main1.png"); }, Finding::kError,
     "config/main1.png", "missing"},
    {"no hover picture of a button", [](Deployment& d) { d.Remove("config/3_o.png"); }, Finding::kError,
     "config/3_o.png", "link3 is a button"},
    {"broken sprite sheet", [](Deployment& d) { d.Truncate("config/style.png", 200); }, Finding::kError,
     "config/style.png", "cannot be decoded"},
    {"no logo", [](Deployment& d) { d.Remove("config/logo.png"); }, Finding::kError, "config/logo.png", "logo"},
    {"button picture number out of range", [](Deployment& d) { d.Replace("image=9\r", "image=19\r"); },
     Finding::kError, "config/cg.txt [gamebutton1] image", "names no [gamePic%d]"},
    {"frame piece number out of range", [](Deployment& d) { d.Replace("edgeImage3=3", "edgeImage3=0"); },
     Finding::kError, "config/cg.txt [global] edgeImage3", "frame piece"},
    {"piece outside the sheet", [](Deployment& d) { d.Replace("[gamePic9]\r\nx=0\r\ny=60", "[gamePic9]\r\nx=0\r\ny=6000"); },
     Finding::kError, "config/cg.txt [gamePic9]", "inside config/style.png"},
    {"value longer than its field", [](Deployment& d) { d.Replace("closeMsg=", "closeMsg=" + std::string(70, 'x')); },
     Finding::kWarning, "config/cg.txt [global] closeMsg", "the field holds 63"},
    {"button tip longer than its field",
     [](Deployment& d) { d.Replace("service\r\ntips=", "service\r\ntips=" + std::string(40, 't')); },
     Finding::kWarning, "config/cg.txt [gamebutton9] tips", "the rest is cut"},
    {"trusted host that is no host name",
     [](Deployment& d) { d.Replace("linkCount=7", "linkCount=7\r\ntrustedHosts=s1.example.net, http://s2.example.net/"); },
     Finding::kError, "config/cg.txt [global] trustedHosts", "\"http://s2.example.net/\" is not a host name"},
    {"document mode out of range", [](Deployment& d) { d.Replace("linkCount=7", "linkCount=7\r\ndocumentMode=12"); },
     Finding::kError, "config/cg.txt [global] documentMode", "12 is no document mode"},
    {"count naming an absent section", [](Deployment& d) { d.Replace("picCount=18", "picCount=19"); },
     Finding::kWarning, "config/cg.txt [gamePic19]", "absent"},
};

class BrokenDeployments : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenDeployments, AreReportedByFileSectionAndKey) {
    Deployment deployment;
    GetParam().breakIt(deployment);
    std::vector<Finding> findings = deployment.Check();
    bool found = false;
    for (const Finding& f : findings)
        found |= f.severity == GetParam().severity && f.where == GetParam().where &&
                 f.message.find(GetParam().message) != std::string::npos;
    EXPECT_TRUE(found) << Describe(findings);
    EXPECT_EQ(HasErrors(findings), GetParam().severity == Finding::kError) << Describe(findings);
}

INSTANTIATE_TEST_SUITE_P(, BrokenDeployments, testing::ValuesIn(kBroken), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

TEST(PackCheck, TrustedHostsAndADocumentModeInRangePass) {
    Deployment deployment;
    deployment.Replace("linkCount=7", "linkCount=7\r\ntrustedHosts=s1.example.net, Games.Example.org\r\ndocumentMode=11");
    std::vector<Finding> findings = deployment.Check();
    EXPECT_FALSE(HasErrors(findings)) << Describe(findings);
}

TEST(PackCheck, BaseExecutableMustCarryNothing) {
    auto check = [](const std::string& fixture) {
        std::vector<uint8_t> bytes = ReadBytes(FixturePath(fixture));
        return CheckBaseExecutable(bytes.data(), bytes.size());
    };
    EXPECT_TRUE(check("hello-i686.exe").empty());
    EXPECT_TRUE(check("hello-x86_64.exe").empty());
    for (const char* carrying : {"appended-i686.exe", "signed-x86_64.exe", "hello-x86_64-symbols.exe"}) {
        auto findings = check(carrying);
        ASSERT_EQ(findings.size(), 1u) << carrying;
        EXPECT_NE(findings[0].message.find("already carries"), std::string::npos) << carrying;
    }
    auto notExe = check("cert.pem");
    ASSERT_EQ(notExe.size(), 1u);
    EXPECT_EQ(notExe[0].message, "not a Windows executable");
}

// The command itself: exit codes, the written package and --list.
class PackCommand : public testing::Test {
protected:
    int Run(const std::string& args) {
        std::string command = std::string(PACK_TOOL) + " " + args + " >" + Out() + ".log 2>&1";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Out() const { return (fs::temp_directory_path() / ("packed-" + std::to_string(::getpid()))).string(); }
    std::string Log() {
        auto bytes = ReadBytes(Out() + ".log");
        return {bytes.begin(), bytes.end()};
    }
    void TearDown() override {
        fs::remove(Out());
        fs::remove(Out() + ".log");
    }
};

TEST_F(PackCommand, WritesAPackageTheProgramCanRead) {
    Deployment deployment;
    ASSERT_EQ(Run(FixturePath("hello-i686.exe") + " " + deployment.Path() + " " + Out()), 0) << Log();
    std::vector<uint8_t> packed = ReadBytes(Out());
    std::vector<uint8_t> base = ReadBytes(FixturePath("hello-i686.exe"));
    ASSERT_GT(packed.size(), base.size());
    EXPECT_TRUE(std::equal(base.begin(), base.end(), packed.begin()));
    ArchiveSpan span = FindAppendedArchive(packed.data(), packed.size());
    ZipReader reader;
    ASSERT_TRUE(reader.Open(packed.data() + span.offset, span.length));
    EXPECT_EQ(reader.Read("config/cg.txt"), ReadBytes(deployment.Path("config/cg.txt")));

    ASSERT_EQ(Run("--list " + Out()), 0);
    EXPECT_NE(Log().find("config/main1.png\n"), std::string::npos) << Log();
}

TEST_F(PackCommand, RefusesBrokenInputsAndWritesNothing) {
    Deployment deployment;
    deployment.Remove("config/main1.png");
    EXPECT_EQ(Run(FixturePath("hello-i686.exe") + " " + deployment.Path() + " " + Out()), 1);
    EXPECT_NE(Log().find("error: config/main1.png: missing"), std::string::npos) << Log();
    EXPECT_FALSE(fs::exists(Out()));

    EXPECT_EQ(Run(FixturePath("appended-i686.exe") + " " + FixturePath("deployment") + " " + Out()), 1);
    EXPECT_NE(Log().find("already carries"), std::string::npos) << Log();
    EXPECT_FALSE(fs::exists(Out()));

    EXPECT_EQ(Run("--list " + FixturePath("hello-i686.exe")), 1);
    EXPECT_EQ(Run(""), 2);
}

}  // namespace
