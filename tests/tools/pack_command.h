#pragma once
// Runs the pack command in a scratch folder of its own and reads what it
// printed and the members of what it wrote.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "config/pe_image.h"
#include "config/zip_reader.h"
#include "fixtures/test_files.h"

class PackCommand : public testing::Test {
protected:
    int Run(const std::string& args) {
        std::string command = std::string(PACK_TOOL) + " " + args + " >" + Scratch("log") + " 2>&1";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Scratch(const std::string& name) const {
        return (std::filesystem::temp_directory_path() / ("pack-command-" + std::to_string(::getpid())) / name).string();
    }
    std::string Log() const {
        auto bytes = ReadBytes(Scratch("log"));
        return {bytes.begin(), bytes.end()};
    }
    std::vector<uint8_t> Member(const std::string& package, const std::string& name) const {
        std::vector<uint8_t> packed = ReadBytes(package);
        ArchiveSpan span = FindAppendedArchive(packed.data(), packed.size());
        ZipReader reader;
        EXPECT_TRUE(reader.Open(packed.data() + span.offset, span.length));
        return reader.Read(name).value_or(std::vector<uint8_t>{});
    }
    void SetUp() override { std::filesystem::create_directories(Scratch("")); }
    void TearDown() override { std::filesystem::remove_all(Scratch("")); }

    const std::string base_ = FixturePath("hello-i686.exe");
};

