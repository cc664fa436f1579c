// Reading archives written by different ZIP tools, in place from memory.
#include "config/zip_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <zlib.h>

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

// A ZIP archive written by hand, so that a member can declare any sizes in
// its central entry (a ZIP64 extra field carries sizes beyond 32 bits).
struct HandMember {
    std::string name;
    std::vector<uint8_t> data;  // as stored
    uint16_t method;            // 0 stored, 8 deflated
    uint64_t compressed;        // declared
    uint64_t uncompressed;      // declared
    bool zip64 = false;
    uint32_t crc = 0;
};

void Put(std::vector<uint8_t>& out, uint64_t value, int width) {
    for (int i = 0; i < width; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

std::vector<uint8_t> HandMadeZip(const std::vector<HandMember>& members) {
    std::vector<uint8_t> zip, directory;
    for (const HandMember& m : members) {
        size_t local = zip.size();
        Put(zip, 0x04034b50, 4), Put(zip, 45, 2), Put(zip, 0, 2), Put(zip, m.method, 2), Put(zip, 0, 4);
        // The local header agrees with the central entry, as a crafted archive's would.
        Put(zip, m.crc, 4), Put(zip, m.zip64 ? 0xFFFFFFFF : m.compressed, 4);
        Put(zip, m.zip64 ? 0xFFFFFFFF : m.uncompressed, 4), Put(zip, m.name.size(), 2), Put(zip, 0, 2);
        zip.insert(zip.end(), m.name.begin(), m.name.end());
        zip.insert(zip.end(), m.data.begin(), m.data.end());

        Put(directory, 0x02014b50, 4), Put(directory, 45, 2), Put(directory, 45, 2), Put(directory, 0, 2);
        Put(directory, m.method, 2), Put(directory, 0, 4), Put(directory, m.crc, 4);
        Put(directory, m.zip64 ? 0xFFFFFFFF : m.compressed, 4), Put(directory, m.zip64 ? 0xFFFFFFFF : m.uncompressed, 4);
        Put(directory, m.name.size(), 2), Put(directory, m.zip64 ? 20 : 0, 2), Put(directory, 0, 2);
        Put(directory, 0, 2), Put(directory, 0, 2), Put(directory, 0, 4), Put(directory, local, 4);
        directory.insert(directory.end(), m.name.begin(), m.name.end());
        if (m.zip64)
            Put(directory, 1, 2), Put(directory, 16, 2), Put(directory, m.uncompressed, 8), Put(directory, m.compressed, 8);
    }
    size_t directoryAt = zip.size();
    zip.insert(zip.end(), directory.begin(), directory.end());
    Put(zip, 0x06054b50, 4), Put(zip, 0, 2), Put(zip, 0, 2), Put(zip, members.size(), 2);
    Put(zip, members.size(), 2), Put(zip, directory.size(), 4), Put(zip, directoryAt, 4), Put(zip, 0, 2);
    return zip;
}

HandMember Whole(const std::string& name, const std::string& text) {
    std::vector<uint8_t> data(text.begin(), text.end());
    return {name, data, 0, data.size(), data.size(), false, uint32_t(crc32(0, data.data(), unsigned(data.size())))};
}

// A declared size the member's data cannot produce is refused before any
// buffer is made: a buffer of the declared size once ended the program when
// it could not be had, and a 32-bit build cut the size. A stored member must
// declare its stored size, a deflated one at most deflate's largest ratio
// (1032:1) of its data, and the data must lie inside the archive. The other
// members still read. (The native test run makes any allocation of 1 GiB or
// more fatal, so a reader that sizes a buffer first fails here.)
TEST(ZipReader, ADeclaredSizeTheDataCannotProduceIsRefused) {
    const std::vector<uint8_t> emptyDeflate = {0x03, 0x00};
    const HandMember cases[] = {
        {"stored, declares 4 GiB", emptyDeflate, 0, 2, 0xFFFFFFF0},
        {"stored, data past the archive", emptyDeflate, 0, 0xFFFFFFF0, 0xFFFFFFF0},
        {"deflated, 4 GiB from two bytes", emptyDeflate, 8, 2, 0xFFFFFFF0},
        {"deflated, data past the archive", emptyDeflate, 8, 0xFFFFFF00, 0xFFFFFFF0},
        {"ZIP64, declares 2^62", emptyDeflate, 8, 2, uint64_t(1) << 62, true},
    };
    for (const HandMember& bad : cases) {
        HandMember member = bad;
        member.name = "config/cg.txt";
        std::vector<uint8_t> zip = HandMadeZip({member, Whole("config/other.txt", "whole")});
        ZipReader reader;
        ASSERT_TRUE(reader.Open(zip.data(), zip.size())) << bad.name;
        EXPECT_FALSE(reader.Read("config/cg.txt")) << bad.name;
        auto other = reader.Read("config/other.txt");
        ASSERT_TRUE(other) << bad.name;
        EXPECT_EQ(std::string(other->begin(), other->end()), "whole") << bad.name;
    }
}

// Raw deflate data (as a ZIP member holds it) of at least `size` bytes, all
// in stored blocks of the letter x: data that may declare up to 1032 times
// its own size and inflates to about its own size.
std::vector<uint8_t> StoredBlocks(size_t size) {
    constexpr size_t kBlock = 65535;
    std::vector<uint8_t> data;
    for (size_t written = 0; written < size; written += kBlock) {
        bool last = written + kBlock >= size;
        data.push_back(last ? 1 : 0);
        Put(data, kBlock, 2), Put(data, ~kBlock & 0xFFFF, 2);
        data.insert(data.end(), kBlock, 'x');
    }
    return data;
}

// The member `text` as a ZIP tool deflates it.
HandMember Deflated(const std::string& name, const std::vector<uint8_t>& text) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<uint8_t> data(deflateBound(&z, uLong(text.size())));
    z.next_in = const_cast<Bytef*>(text.data());
    z.avail_in = uInt(text.size());
    z.next_out = data.data();
    z.avail_out = uInt(data.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    data.resize(z.total_out);
    deflateEnd(&z);
    uint32_t crc = uint32_t(crc32(0, text.data(), uInt(text.size())));
    return {name, data, 8, data.size(), text.size(), false, crc};
}

// A member larger than any package holds is refused before a buffer is
// made, whatever the word size. Beyond 4 GiB a 32-bit size_t cuts the
// declared size: the read then stops at the cut size, where the checksum is
// never checked, and the member's first bytes would pass for all of it.
TEST(ZipReader, AMemberLargerThanAnyPackageHoldsIsRefused) {
    const size_t most = size_t(ZipReader::kMostMemberBytes);
    const std::vector<uint8_t> stored = StoredBlocks(4200000);  // >= (4 GiB + 16) / 1032
    const std::vector<uint8_t> mostZeros(most, 0);
    const std::vector<uint8_t> tooManyZeros(most + 1, 0);
    struct Case {
        const char* what;
        HandMember member;
        bool reads;
    };
    const Case cases[] = {
        {"ZIP64, 4 GiB + 16 from data that may declare it",
         {"", stored, 8, stored.size(), (uint64_t(1) << 32) + 16, true}, false},
        {"64 MiB + 1 that inflate to that", Deflated("", tooManyZeros), false},
        {"64 MiB", Deflated("", mostZeros), true},
    };
    for (const Case& c : cases) {
        HandMember member = c.member;
        member.name = "config/big.bin";
        std::vector<uint8_t> zip = HandMadeZip({member, Whole("config/other.txt", "whole")});
        ZipReader reader;
        ASSERT_TRUE(reader.Open(zip.data(), zip.size())) << c.what;
        auto big = reader.Read("config/big.bin");
        EXPECT_EQ(big.has_value(), c.reads) << c.what;
        if (big) {
            EXPECT_EQ(big->size(), c.member.uncompressed) << c.what;
        }
        auto other = reader.Read("config/other.txt");
        ASSERT_TRUE(other) << c.what;
        EXPECT_EQ(std::string(other->begin(), other->end()), "whole") << c.what;
    }
}

TEST(ZipReader, DeflateAtItsLargestRatioStillReads) {
    // 4 MiB of one byte deflates near the 1032:1 limit, but within it.
    std::vector<uint8_t> zeros(4u << 20, 0);
    std::vector<uint8_t> zip = ZipMembers({{"config/zeros.bin", zeros}});
    ZipReader reader;
    ASSERT_TRUE(reader.Open(zip.data(), zip.size()));
    EXPECT_EQ(reader.Read("config/zeros.bin"), zeros);
}

// Reading past the end is an error, not zeros: an archive cut anywhere in
// its end record (after its signature) once opened as an empty archive.
TEST(ZipReader, AnArchiveCutInItsEndRecordDoesNotOpen) {
    std::vector<uint8_t> zip = Writer("deflated");
    const uint8_t signature[] = {'P', 'K', 5, 6};
    size_t end = size_t(std::find_end(zip.begin(), zip.end(), std::begin(signature), std::end(signature)) - zip.begin());
    for (size_t field : {4, 6, 8, 10, 12, 16, 20, 21}) {
        std::vector<uint8_t> cut(zip.begin(), zip.begin() + long(end + field));
        ZipReader reader;
        EXPECT_FALSE(reader.Open(cut.data(), cut.size())) << "cut at " << field;
    }
    ZipReader whole;
    EXPECT_TRUE(whole.Open(zip.data(), zip.size()));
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
