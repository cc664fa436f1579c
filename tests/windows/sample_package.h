#pragma once
// The sample deployment's settings and pictures, loaded into the
// application's configuration the way the packaged program loads its own,
// for tests that make the program's windows inside the test process.
#include <windows.h>

#include <functional>

class CClientConfig;

// Loads good.exe's archive into SamplePackageConfig() once per process.
bool LoadSamplePackage();
// The sample's settings and pictures, as the program would hand them to its windows.
CClientConfig& SamplePackageConfig();

// Runs `work` once from the thread's message loop after `delayMs`
// (a modal loop started after this call runs it). Returns its ticket.
UINT_PTR RunSoon(std::function<void()> work, UINT delayMs = 50);
// Drops work that has not run yet.
void CancelSoon(UINT_PTR ticket);

// Pumps the thread's messages for `milliseconds`.
void PumpMessages(DWORD milliseconds);
