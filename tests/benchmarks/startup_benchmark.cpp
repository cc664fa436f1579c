// The portable part of start-up on the sample package, with the package's
// bytes already in memory (the program maps its own file first; that
// mapping is Windows' and is not part of these figures): locate the
// archive, open it, parse the settings text and read every setting.
#include <benchmark/benchmark.h>

#include <minizip/unzip.h>

#include <algorithm>
#include <cstring>

#include "config/client_config.h"
#include "config/pe_image.h"
#include "fixtures/test_files.h"

namespace {

void PackageInMemoryToSettings(benchmark::State& state) {
    std::vector<uint8_t> bytes = ReadBytes(FixturePath("signed-x86_64.exe"));
    size_t size = bytes.size();
    auto file = Shared(std::move(bytes));
    for (auto _ : state) {
        CClientConfig config;
        bool ok = config.OpenArchiveBytes(file, size) && config.LoadIni("config/cg.txt") && config.ReadSettings();
        if (!ok) state.SkipWithError("the sample package does not load");
        benchmark::DoNotOptimize(config.Links().data());
    }
}
BENCHMARK(PackageInMemoryToSettings)->Unit(benchmark::kMicrosecond);

// The yardstick: minizip alone opening the same archive in memory (found
// once, outside the loop) and inflating the settings text, with no
// settings read.
struct Memory {
    const uint8_t* data;
    size_t size;
    size_t position;
};
voidpf ZCALLBACK Open(voidpf opaque, const void*, int) { return opaque; }
uLong ZCALLBACK Read(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* m = static_cast<Memory*>(stream);
    size_t count = std::min<size_t>(size, m->size - m->position);
    std::memcpy(buffer, m->data + m->position, count);
    m->position += count;
    return uLong(count);
}
uLong ZCALLBACK Write(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T ZCALLBACK Tell(voidpf, voidpf stream) { return static_cast<Memory*>(stream)->position; }
long ZCALLBACK Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* m = static_cast<Memory*>(stream);
    ZPOS64_T base = origin == ZLIB_FILEFUNC_SEEK_SET ? 0 : origin == ZLIB_FILEFUNC_SEEK_CUR ? m->position : m->size;
    if (base + offset > m->size) return -1;
    m->position = size_t(base + offset);
    return 0;
}
int ZCALLBACK Close(voidpf, voidpf) { return 0; }
int ZCALLBACK Error(voidpf, voidpf) { return 0; }

void RawMinizipOpen(benchmark::State& state) {
    std::vector<uint8_t> bytes = ReadBytes(FixturePath("signed-x86_64.exe"));
    ArchiveSpan span = FindAppendedArchive(bytes.data(), bytes.size());
    for (auto _ : state) {
        Memory memory{bytes.data() + span.offset, span.length, 0};
        zlib_filefunc64_def functions{Open, Read, Write, Tell, Seek, Close, Error, &memory};
        unzFile zip = unzOpen2_64("", &functions);
        std::vector<uint8_t> text;
        unz_file_info64 info{};
        if (!zip || unzLocateFile(zip, "config/cg.txt", 1) != UNZ_OK ||
            unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzOpenCurrentFile(zip) != UNZ_OK)
            state.SkipWithError("the sample package does not open");
        text.resize(size_t(info.uncompressed_size));
        unzReadCurrentFile(zip, text.data(), unsigned(text.size()));
        unzCloseCurrentFile(zip);
        unzClose(zip);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(RawMinizipOpen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
