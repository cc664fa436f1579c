// Runs a fuzzing harness over saved inputs, without libFuzzer: each file
// named on the command line, or found under a folder named there, is one
// call. The ordinary test build runs the harnesses this way over their
// seed corpora and the inputs of earlier findings, with the sanitizers on.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

namespace {
void RunFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}
}  // namespace

int main(int argc, char** argv) {
    size_t runs = 0;
    for (int i = 1; i < argc; ++i) {
        fs::path root = argv[i];
        if (fs::is_regular_file(root)) {
            RunFile(root);
            ++runs;
            continue;
        }
        if (!fs::is_directory(root)) {
            std::fprintf(stderr, "replay: %s is neither a file nor a folder\n", argv[i]);
            return 2;
        }
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file()) {
                RunFile(entry.path());
                ++runs;
            }
    }
    std::printf("replay: %zu inputs, no fault\n", runs);
    // A replay of nothing would pass whatever the harness does.
    return runs == 0 ? 1 : 0;
}
