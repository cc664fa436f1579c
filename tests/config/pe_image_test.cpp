// Locating the deployment archive behind real MinGW executables.
#include "config/pe_image.h"

#include <gtest/gtest.h>

#include <functional>

#include "config/zip_reader.h"
#include "fixtures/test_files.h"

namespace {

// Reads four bytes, lowest first: 80 00 00 00 gives 0x80. The top byte is widened to uint32_t
// before its shift, because a value of 0x80 or more shifted by 24 does not fit an int. Nothing
// checks the range, so at + 3 must lie inside the buffer.
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t Get16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
// Overwrites in place, lowest byte first, and never grows the buffer, so the field must already
// exist.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

ArchiveSpan Locate(const std::vector<uint8_t>& file) { return FindAppendedArchive(file.data(), file.size()); }

class RealExecutables : public testing::TestWithParam<std::string> {
protected:
    std::string Arch() const { return GetParam(); }
    std::vector<uint8_t> Fixture(const std::string& kind) { return ReadBytes(FixturePath(kind + "-" + Arch() + ".exe")); }
};

TEST_P(RealExecutables, StrippedExecutableCarriesNothing) {
    std::vector<uint8_t> plain = Fixture("hello");
    ArchiveSpan span = Locate(plain);
    // With nothing appended the offset is the file's size, not zero.
    EXPECT_EQ(span.offset, plain.size());
    EXPECT_EQ(span.length, 0u);
}

TEST_P(RealExecutables, AppendedArchiveStartsWhereTheImageEnds) {
    // The archive was put behind this same stripped executable, so its size is the expected
    // offset.
    size_t plainSize = Fixture("hello").size();
    std::vector<uint8_t> zip = ReadBytes(FixturePath("infozip.zip"));
    ArchiveSpan span = Locate(Fixture("appended"));
    EXPECT_EQ(span.offset, plainSize);
    EXPECT_EQ(span.length, zip.size());
}

TEST_P(RealExecutables, SymbolTableCountsAsAppendedData) {
    // The suffix follows the architecture here, which Fixture() cannot build.
    std::vector<uint8_t> file = ReadBytes(FixturePath("hello-" + Arch() + "-symbols.exe"));
    uint32_t ntHeaders = Get32(file, 0x3C);
    uint32_t symbolTable = Get32(file, ntHeaders + 4 + 8);  // PointerToSymbolTable
    // Zero would mean the fixture has no symbol table, and the comparisons below would test
    // nothing useful.
    ASSERT_NE(symbolTable, 0u);
    ArchiveSpan span = Locate(file);
    EXPECT_EQ(span.offset, symbolTable);
    EXPECT_EQ(span.length, file.size() - symbolTable);
}

TEST_P(RealExecutables, SignedPackageEndsWhereTheCertificatesBegin) {
    size_t plainSize = Fixture("hello").size();
    std::vector<uint8_t> zip = ReadBytes(FixturePath("infozip.zip"));
    std::vector<uint8_t> signedFile = Fixture("signed");
    ArchiveSpan span = Locate(signedFile);
    EXPECT_EQ(span.offset, plainSize);
    // The signer pads the file to 8 bytes before its certificate table.
    EXPECT_GE(span.length, zip.size());
    // Padding to a multiple of 8 adds at most 7 bytes.
    EXPECT_LT(span.length, zip.size() + 8);
    EXPECT_LT(span.offset + span.length, signedFile.size());

    ZipReader reader;
    // The span may end in padding, so the reader has to open an archive with a few bytes behind
    // its end record.
    ASSERT_TRUE(reader.Open(signedFile.data() + span.offset, span.length));
    EXPECT_EQ(reader.Read("config/cg.txt"), ReadBytes(FixturePath("deployment/config/cg.txt")));
}

INSTANTIATE_TEST_SUITE_P(BothTargets, RealExecutables, testing::Values("i686", "x86_64"));

// Headers that lie about the file: nothing may be read outside it, and the
// file counts as carrying nothing.
struct Damage {
    const char* name;
    // Edits the test's own copy of the file and may also shorten it.
    std::function<void(std::vector<uint8_t>&)> apply;
};

class DamagedHeaders : public testing::TestWithParam<std::tuple<std::string, Damage>> {};

// The table follows the 4-byte signature, the 20-byte file header and the optional header, whose
// size is stored at nt + 20. An optional header of 240 bytes puts it at nt + 264.
size_t SectionTable(const std::vector<uint8_t>& f) {
    uint32_t nt = Get32(f, 0x3C);
    return nt + 24 + Get16(f, nt + 20);
}
// Entries are 40 bytes and the count is at nt + 6, so with three sections the last starts 80 bytes
// into the table. Needs intact headers and at least one section.
size_t LastSection(const std::vector<uint8_t>& f) {
    return SectionTable(f) + (Get16(f, Get32(f, 0x3C) + 6) - 1) * 40;
}

// Each entry finds its target through the still intact headers, then makes one change. Cutting at
// 0x3E leaves half of the four-byte header offset; cutting 0x16 into a section entry splits its
// raw pointer, which starts at 0x14. The values near 4 GiB catch 32-bit sums that wrap: 0xFFFFFFF8
// + 24 would become 16, an offset inside the file.
const Damage kDamages[] = {
    {"empty file", [](auto& f) { f.clear(); }},
    {"cut before the header offset", [](auto& f) { f.resize(0x3E); }},
    {"cut inside the file header", [](auto& f) { f.resize(Get32(f, 0x3C) + 10); }},
    {"cut inside the section table", [](auto& f) { f.resize(SectionTable(f) + 20); }},
    {"cut inside the last section entry", [](auto& f) { f.resize(LastSection(f) + 0x16); }},
    {"header offset past the end", [](auto& f) { Put32(f, 0x3C, uint32_t(f.size() + 100)); }},
    {"header offset near 4 GiB", [](auto& f) { Put32(f, 0x3C, 0xFFFFFFF8u); }},
    {"wrong signature", [](auto& f) { f[Get32(f, 0x3C) + 1] = 'X'; }},
    {"no sections", [](auto& f) { Put16(f, Get32(f, 0x3C) + 6, 0); }},
    {"section count past the end", [](auto& f) { Put16(f, Get32(f, 0x3C) + 6, 0xFFFF); }},
    {"optional header size past the end", [](auto& f) { Put16(f, Get32(f, 0x3C) + 20, 0xFFFF); }},
    {"raw data past the end", [](auto& f) { Put32(f, LastSection(f) + 0x10, 0x7FFFFFFF); }},
    {"raw pointer near 4 GiB", [](auto& f) { Put32(f, LastSection(f) + 0x14, 0xFFFFFFF0u); }},
};

TEST_P(DamagedHeaders, CountAsNothingAppended) {
    auto [arch, damage] = GetParam();
    std::vector<uint8_t> file = ReadBytes(FixturePath("appended-" + arch + ".exe"));
    damage.apply(file);
    file.shrink_to_fit();  // so a read past the end is caught by the sanitizer
    EXPECT_EQ(Locate(file).length, 0u) << damage.name;
}

INSTANTIATE_TEST_SUITE_P(BothTargets, DamagedHeaders,
                         testing::Combine(testing::Values("i686", "x86_64"), testing::ValuesIn(kDamages)),
                         [](const auto& info) {
                             std::string name = std::get<0>(info.param) + "_" + std::get<1>(info.param).name;
                             // Test names may hold only letters, digits and underscores, so
                             // "i686_no sections" becomes "i686_no_sections". Descriptions must
                             // still differ after this.
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(DamagedHeaders, ACertificateTableOutsideTheFileIsIgnored) {
    std::vector<uint8_t> file = ReadBytes(FixturePath("signed-x86_64.exe"));
    size_t optional = Get32(file, 0x3C) + 24;
    // In the 64-bit optional header the data directories start at 112, 8 bytes each; the
    // certificate table is entry 4 and its size is the second half. A 32-bit image starts them at
    // 96, so this offset fits only the x86_64 fixture.
    Put32(file, optional + 112 + 4 * 8 + 4, 0x7FFFFFFF);  // certificate table size
    ArchiveSpan span = Locate(file);
    // Only the bad entry is disregarded: the span still exists and now runs to the file's end,
    // certificates included.
    EXPECT_EQ(span.offset + span.length, file.size());
}

TEST(ExecutableMachine, ReadsThePeHeadersMachineField) {
    std::vector<uint8_t> x64 = ReadBytes(FixturePath("hello-x86_64.exe"));
    EXPECT_EQ(ExecutableMachine(x64.data(), x64.size()), std::optional<uint16_t>(0x8664));
    std::vector<uint8_t> i686 = x64;
    // Two bytes of the header offset are enough while it is below 64 KiB.
    size_t header = size_t(i686[0x3C]) | size_t(i686[0x3D]) << 8;
    // The machine field follows the 4-byte signature; 4C 01 reads as 0x14C.
    i686[header + 4] = 0x4C;
    i686[header + 5] = 0x01;
    EXPECT_EQ(ExecutableMachine(i686.data(), i686.size()), std::optional<uint16_t>(0x14C));
    // Not an executable, or headers beyond the file's end.
    std::vector<uint8_t> zip = ReadBytes(FixturePath("infozip.zip"));
    EXPECT_FALSE(ExecutableMachine(zip.data(), zip.size()));
    // Ends after the first of the machine field's two bytes.
    EXPECT_FALSE(ExecutableMachine(x64.data(), header + 5));
    std::vector<uint8_t> far = x64;
    // Sets the offset's top byte, moving the headers to almost 2 GiB or beyond.
    far[0x3F] = 0x7F;
    EXPECT_FALSE(ExecutableMachine(far.data(), far.size()));
    EXPECT_FALSE(ExecutableMachine(nullptr, 0));
}

}  // namespace
