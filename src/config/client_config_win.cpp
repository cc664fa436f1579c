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
    // The wide name: a folder named in characters outside the ANSI code
    // page would come back from the narrow call with question marks.
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;

    auto mapped = std::make_shared<MappedFile>();
    // Shared for deletion too: a second instance's update may then rename
    // this file away (to the backup name) while it runs from it, instead
    // of failing its renames and starting the old version again.
    mapped->file.Reset(
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr));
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
