// pack: brands the client for one game by appending a deployment folder,
// as a ZIP archive, to a stripped Launcher.exe.
//
//   pack <Launcher.exe> <deployment folder> <output.exe>
//   pack --list <packaged.exe>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/pe_image.h"
#include "config/zip_reader.h"
#include "deployment_check.h"
#include "zip_folder.h"

namespace {

const char kUsage[] =
    "usage: pack <Launcher.exe> <deployment folder> <output.exe>\n"
    "       pack --list <packaged.exe>\n"
    "The deployment folder holds config/cg.txt and the skin pictures.\n";

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string partial = path + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out.flush()) throw std::runtime_error("cannot write " + path);
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        throw std::runtime_error("cannot write " + path);
    }
}

void Print(const std::vector<Finding>& findings) {
    for (const Finding& f : findings)
        std::fprintf(stderr, "pack: %s: %s: %s\n", f.severity == Finding::kError ? "error" : "warning",
                     f.where.c_str(), f.message.c_str());
}

int List(const std::string& packaged) {
    std::vector<uint8_t> bytes = ReadFile(packaged);
    ArchiveSpan span = FindAppendedArchive(bytes.data(), bytes.size());
    ZipReader archive;
    if (span.length == 0 || !archive.Open(bytes.data() + span.offset, span.length)) {
        std::fprintf(stderr, "pack: %s carries no deployment archive\n", packaged.c_str());
        return 1;
    }
    for (const std::string& name : archive.Names()) std::printf("%s\n", name.c_str());
    return 0;
}

int Pack(const std::string& base, const std::string& folder, const std::string& output) {
    std::vector<uint8_t> image = ReadFile(base);
    std::vector<Finding> findings = CheckBaseExecutable(image.data(), image.size());
    if (HasErrors(findings)) {
        Print(findings);
        return 1;
    }
    std::vector<uint8_t> archive = ZipFolder(folder);
    auto packaged = std::make_shared<std::vector<uint8_t>>(std::move(image));
    packaged->insert(packaged->end(), archive.begin(), archive.end());

    // Read back exactly as the program will read it.
    std::shared_ptr<const uint8_t> view(packaged, packaged->data());
    findings = CheckPackage(view, packaged->size());
    Print(findings);
    if (HasErrors(findings)) {
        std::fprintf(stderr, "pack: %s not written\n", output.c_str());
        return 1;
    }
    WriteFile(output, *packaged);
    std::printf("pack: wrote %s (%zu bytes of deployment)\n", output.c_str(), archive.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 3 && std::strcmp(argv[1], "--list") == 0) return List(argv[2]);
        if (argc == 4) return Pack(argv[1], argv[2], argv[3]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pack: %s\n", e.what());
        return 1;
    }
    std::fputs(kUsage, stderr);
    return 2;
}
