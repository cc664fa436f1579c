// The portable part of start-up on the sample package: locate the archive,
// open it, parse the settings text and read every setting.
#include <benchmark/benchmark.h>

#include "config/client_config.h"
#include "fixtures/test_files.h"

namespace {

void StartupWork(benchmark::State& state) {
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
BENCHMARK(StartupWork)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
