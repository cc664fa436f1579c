#include "deployment_copy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <regex>

#include "fixtures/test_files.h"
#include "deployment_source.h"
#include "zip_folder.h"

namespace fs = std::filesystem;

namespace {
// Together with the process number this keeps apart copies alive at the same time and tests run in
// parallel.
int copies = 0;

std::string SettingsText(const DeploymentCopy& d) {
    std::vector<uint8_t> bytes = ReadBytes(d.Path("config/cg.txt"));
    return {bytes.begin(), bytes.end()};
}

void WriteSettings(const DeploymentCopy& d, const std::string& text) {
    WriteBytes(d.Path("config/cg.txt"), {text.begin(), text.end()});
}
}  // namespace

DeploymentCopy::DeploymentCopy()
    : dir_(fs::temp_directory_path() /
           ("deployment-" + std::to_string(copies++) + "-" + std::to_string(::getpid()))) {
    // A folder left by an earlier process of the same number would make the copy fail on files
    // that already exist.
    fs::remove_all(dir_);
    fs::copy(FixturePath("deployment"), dir_, fs::copy_options::recursive);
}

DeploymentCopy::~DeploymentCopy() { fs::remove_all(dir_); }

void DeploymentCopy::Replace(const std::string& from, const std::string& to) {
    std::string text = SettingsText(*this);
    size_t at = text.find(from);
    // A failed ASSERT leaves only this function: the test is marked as failed but its caller goes
    // on, with the settings unchanged.
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    WriteSettings(*this, text);
}

void DeploymentCopy::Set(const std::string& section, const std::string& key, const std::string& value) {
    std::string text = SettingsText(*this);
    const std::string head = "[" + section + "]\r\n";
    size_t start = text.find(head);
    ASSERT_NE(start, std::string::npos) << head;
    start += head.size();
    // In the last section the search gives npos, the largest size_t, so the minimum is the end of
    // the text.
    size_t end = std::min(text.find("\r\n[", start), text.size());
    std::string body = text.substr(start, end - start);
    // The key must begin a line and be followed by "=", so "title" matches neither "notityTitle"
    // nor "titleColor". The line's end stays outside the match.
    const std::regex line("(^|\n)" + key + "=[^\r\n]*", std::regex::icase);
    std::smatch found;
    if (std::regex_search(body, found, line))
        body.replace(size_t(found.position(0)), size_t(found.length(0)), found[1].str() + key + "=" + value);
    else
        body = key + "=" + value + "\r\n" + body;
    WriteSettings(*this, text.substr(0, start) + body + text.substr(end));
}

void DeploymentCopy::Remove(const std::string& name) { ASSERT_TRUE(fs::remove(Path(name))) << name; }

void DeploymentCopy::Truncate(const std::string& name, size_t size) { fs::resize_file(Path(name), size); }

std::vector<Finding> DeploymentCopy::Check(const std::vector<std::string>& includes) const {
    DeploymentSource source = ReadDeployment(dir_, includes);
    std::vector<Finding> findings = source.findings;
    if (HasErrors(findings)) return findings;
    std::vector<uint8_t> file = Concat(ReadBytes(FixturePath("hello-x86_64.exe")), source.archive);
    size_t size = file.size();
    std::vector<Finding> more = CheckPackage(Shared(std::move(file)), size, source.leftOut);
    findings.insert(findings.end(), more.begin(), more.end());
    return findings;
}

std::string Describe(const std::vector<Finding>& findings) {
    static const char* names[] = {"error", "warning", "note"};
    std::string text;
    for (const Finding& f : findings) text += std::string(names[f.severity]) + ": " + Located(f) + ": " + f.message + "\n";
    return text;
}

bool Has(const std::vector<Finding>& findings, Finding::Severity severity, const std::string& where,
         const std::string& message) {
    for (const Finding& f : findings)
        if (f.severity == severity && f.where == where && f.message.find(message) != std::string::npos) return true;
    return false;
}

std::vector<CClientConfig::KeyRead> KeysTheProgramReads() {
    std::vector<uint8_t> text = ReadBytes(FixturePath("deployment/config/cg.txt"));
    CClientConfig config;
    EXPECT_GE(config.LoadData(reinterpret_cast<const char*>(text.data()), text.size()), 0);
    std::vector<CClientConfig::KeyRead> keys;
    // Set after LoadData, so the list holds only what ReadSettings asks for.
    config.SetKeyObserver([&keys](const CClientConfig::KeyRead& read) { keys.push_back(read); });
    EXPECT_TRUE(config.ReadSettings());
    return keys;
}

std::string SectionFormat(const std::string& section) {
    // For "link3" the last other character is at 3, so digits is 4 and the name is cut there. For
    // "global" it equals the size and the name stays whole.
    size_t digits = section.find_last_not_of("0123456789") + 1;
    return digits < section.size() ? section.substr(0, digits) + "%d" : section;
}
