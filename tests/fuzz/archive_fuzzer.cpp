// Archive location and member reading over arbitrary bytes: the input is
// taken once as a whole executable (the archive behind its image, as the
// program opens its own file) and once as a bare ZIP archive.
#include <cstdint>
#include <cstring>
#include <memory>

#include "config/client_config.h"
#include "config/pe_image.h"
#include "config/zip_reader.h"

namespace {
const char* const kMembers[] = {"config/cg.txt", "config/main1.png", "config/style.png", "config/1_n.png"};
// Enough members to walk a directory's order without making a huge
// directory cost more than one pass.
constexpr size_t kMostMembersRead = 64;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The configuration keeps its bytes alive, as the program's mapping.
    auto owned = std::shared_ptr<uint8_t>(new uint8_t[size + 1], std::default_delete<uint8_t[]>());
    std::memcpy(owned.get(), data, size);

    ArchiveSpan span = FindAppendedArchive(owned.get(), size);
    if (span.length != 0 && (span.offset > size || span.length > size - span.offset)) __builtin_trap();

    CClientConfig config;
    if (config.OpenArchiveBytes(owned, size)) {
        for (const char* name : kMembers) config.ReadMember(name);
        if (config.LoadIni("config/cg.txt")) config.ReadSettings();
    }

    ZipReader reader;
    if (reader.Open(data, size)) {
        size_t read = 0;
        for (const std::string& name : reader.Names()) {
            if (read++ == kMostMembersRead) break;
            auto member = reader.Read(name);
            // A member is whole or absent; stored data never exceeds its archive by more than deflate can.
            if (member && member->size() / 1032 > size) __builtin_trap();
        }
    }
    return 0;
}
