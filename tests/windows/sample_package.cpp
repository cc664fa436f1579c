/*
 * Loads the sample archive into one shared configuration and runs delayed work from the thread's
 * message loop. Work is kept by timer id until its timer fires or it is cancelled, so it runs only
 * while something dispatches messages, such as a modal loop or the pump here.
 */
#include "sample_package.h"

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/client_config.h"
#include "process_driver.h"

CClientConfig& SamplePackageConfig() {
    static CClientConfig config;
    return config;
}

bool LoadSamplePackage() {
    static bool loaded = [] {
        std::wstring path = PackagePath(L"good.exe");
        std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
        auto bytes = std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                            std::istreambuf_iterator<char>());
        CClientConfig& config = SamplePackageConfig();
        // The pointer shares ownership of the vector but points at its bytes. The settings are
        // read only after the archive has opened and its ini has loaded.
        return config.OpenArchiveBytes(std::shared_ptr<const uint8_t>(bytes, bytes->data()), bytes->size()) &&
               config.LoadIni("config/cg.txt") && config.ReadSettings();
    }();
    return loaded;
}

namespace {
std::map<UINT_PTR, std::function<void()>> pendingWork;

void CALLBACK RunPending(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    auto work = pendingWork.find(id);
    if (work == pendingWork.end()) return;
    std::function<void()> run = std::move(work->second);
    // Erased before it runs, so the work may itself schedule or cancel work.
    pendingWork.erase(work);
    run();
}
}  // namespace

UINT_PTR RunSoon(std::function<void()> work, UINT delayMs) {
    UINT_PTR id = SetTimer(nullptr, 0, delayMs, &RunPending);
    pendingWork[id] = std::move(work);
    return id;
}

void CancelSoon(UINT_PTR ticket) {
    KillTimer(nullptr, ticket);
    pendingWork.erase(ticket);
}

void PumpMessages(DWORD milliseconds) {
    DWORD start = GetTickCount();
    MSG message;
    while (GetTickCount() - start < milliseconds) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(5);
    }
}
