#pragma once
// COM for the thread while the scope lasts, in the apartment asked for.
// A thread already in another apartment stays there (the scope then does
// nothing): code that needs a single-threaded apartment of its own must run
// on a thread that has none yet.
#include <windows.h>
// after windows.h, which declares the types it uses
#include <objbase.h>

class ComScope {
public:
    explicit ComScope(DWORD apartment = COINIT_APARTMENTTHREADED)
        : ok_(SUCCEEDED(CoInitializeEx(nullptr, apartment))) {}
    ~ComScope() {
        if (ok_) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    bool Ok() const { return ok_; }

private:
    bool ok_;
};
