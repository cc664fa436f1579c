// Opening the archive behind the running executable: the file is mapped
// read-only and the archive is read in place from the mapping.
#include <windows.h>

#include "config/client_config.h"
#include "config/startup_messages.h"
#include "platform/handles.h"

namespace {
// Owns the mapping under the archive; unmapped when the configuration goes.
struct MappedFile {
    UniqueFile file;
    UniqueKernelHandle mapping;
    const uint8_t* view = nullptr;
    ~MappedFile() {
        if (view) UnmapViewOfFile(view);
    }
};
}  // namespace

bool CClientConfig::OpenArchive() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(GetModuleHandleA(nullptr), path, sizeof path);

    auto mapped = std::make_shared<MappedFile>();
    mapped->file.Reset(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!mapped->file) return false;
    DWORD size = GetFileSize(mapped->file.Get(), nullptr);
    mapped->mapping.Reset(CreateFileMappingA(mapped->file.Get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!mapped->mapping) {
        Report(startup_text::kMappingFailed, startup_text::kMappingCaption);
        return false;
    }
    mapped->view = static_cast<const uint8_t*>(MapViewOfFile(mapped->mapping.Get(), FILE_MAP_READ, 0, 0, 0));
    if (!mapped->view) return false;

    // The archive reader keeps the mapping alive through this pointer.
    std::shared_ptr<const uint8_t> bytes(mapped, mapped->view);
    return OpenArchiveBytes(std::move(bytes), size);
}
