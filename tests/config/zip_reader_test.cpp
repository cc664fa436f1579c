// Reading archives written by different ZIP tools, in place from memory.
#include "config/zip_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "fixtures/test_files.h"
#include "zip_folder.h"

namespace {

std::vector<uint8_t> Writer(const std::string& writer) {
    if (writer == "minizip") return ZipFolder(FixturePath("deployment"));
    return ReadBytes(FixturePath(writer + ".zip"));
}

std::vector<uint8_t> Source(const std::string& name) { return ReadBytes(FixturePath("deployment/" + name)); }

class ArchiveWriters : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        bytes_ = Writer(GetParam());
        ASSERT_TRUE(reader_.Open(bytes_.data(), bytes_.size()));
    }
    std::vector<uint8_t> bytes_;
    ZipReader reader_;
};

TEST_P(ArchiveWriters, MembersReadBackByExactName) {
    EXPECT_EQ(reader_.Read("config/cg.txt"), Source("config/cg.txt"));
    EXPECT_EQ(reader_.Read("config/main1.png"), Source("config/main1.png"));
    EXPECT_EQ(reader_.Read("config/style.png"), Source("config/style.png"));
}

TEST_P(ArchiveWriters, NamesDifferingInCaseOrAbsentAreNotFound) {
    EXPECT_FALSE(reader_.Read("Config/cg.txt"));
    EXPECT_FALSE(reader_.Read("config/CG.txt"));
    EXPECT_FALSE(reader_.Read("config/missing.png"));
    EXPECT_FALSE(reader_.Read("cg.txt"));
}

TEST_P(ArchiveWriters, ReadsRepeatAndInterleave) {
    auto first = reader_.Read("config/logo.png");
    EXPECT_TRUE(reader_.Read("config/cg.txt"));
    EXPECT_EQ(reader_.Read("config/logo.png"), first);
}

INSTANTIATE_TEST_SUITE_P(, ArchiveWriters, testing::Values("minizip", "infozip", "stored", "deflated"));

TEST(ZipReader, DirectoryEntriesAreListedButHarmless) {
    std::vector<uint8_t> zip = Writer("infozip");
    ZipReader reader;
    ASSERT_TRUE(reader.Open(zip.data(), zip.size()));
    auto names = reader.Names();
    EXPECT_NE(std::find(names.begin(), names.end(), "config/"), names.end());
    EXPECT_EQ(reader.Read("config/cg.txt"), Source("config/cg.txt"));
}

TEST(ZipReader, ZeroLengthMemberGivesAnEmptyBuffer) {
    for (const char* writer : {"stored", "deflated"}) {
        std::vector<uint8_t> zip = Writer(writer);
        ZipReader reader;
        ASSERT_TRUE(reader.Open(zip.data(), zip.size()));
        auto empty = reader.Read("config/empty.txt");
        ASSERT_TRUE(empty) << writer;
        EXPECT_TRUE(empty->empty()) << writer;
    }
}

// The data of `name` inside the archive, found through its local header.
size_t MemberData(const std::vector<uint8_t>& zip, const std::string& name) {
    auto at = std::search(zip.begin(), zip.end(), name.begin(), name.end());
    size_t nameAt = size_t(at - zip.begin());
    size_t header = nameAt - 30;
    size_t extra = zip[header + 28] | zip[header + 29] << 8;
    return nameAt + name.size() + extra;
}

TEST(ZipReader, DamagedMemberDataIsNotFound) {
    for (const char* writer : {"stored", "deflated"}) {
        std::vector<uint8_t> zip = Writer(writer);
        zip[MemberData(zip, "config/cg.txt") + 40] ^= 0x5A;
        ZipReader reader;
        ASSERT_TRUE(reader.Open(zip.data(), zip.size()));
        EXPECT_FALSE(reader.Read("config/cg.txt")) << writer;
        EXPECT_EQ(reader.Read("config/logo.png"), Source("config/logo.png")) << writer;
    }
}

TEST(ZipReader, BytesThatAreNoArchiveDoNotOpen) {
    std::vector<uint8_t> junk(4096);
    for (size_t i = 0; i < junk.size(); ++i) junk[i] = uint8_t(i * 7 + 3);
    ZipReader reader;
    EXPECT_FALSE(reader.Open(junk.data(), junk.size()));
    EXPECT_FALSE(reader.Read("config/cg.txt"));

    std::vector<uint8_t> cut = Writer("deflated");
    cut.resize(cut.size() - 30);  // loses the end-of-directory record
    EXPECT_FALSE(reader.Open(cut.data(), cut.size()));
}

}  // namespace
