#pragma once
// The browser's URL cache (WinINet), as the current user has it.
#include <windows.h>
#include <wininet.h>

#include <functional>

// The cache calls the walk makes: the system's, or a test's stand-ins.
struct UrlCacheCalls {
    std::function<HANDLE(INTERNET_CACHE_ENTRY_INFOA*, DWORD*)> findFirst;  // no search pattern
    std::function<BOOL(HANDLE, INTERNET_CACHE_ENTRY_INFOA*, DWORD*)> findNext;
    std::function<BOOL(const char* url)> deleteEntry;
    std::function<void(HANDLE)> close;
    static UrlCacheCalls System();
};

// A cache entry's record is its URL, local file name and headers: far
// below this. A cache that asks for more, or keeps asking for a larger
// buffer for the same entry, is not walked any further.
constexpr DWORD kLargestCacheEntry = 1024 * 1024;
constexpr int kBufferGrowthsPerEntry = 4;

// Deletes every entry an unfiltered enumeration finds; entries in use stay.
// Returns how many were deleted.
int ClearUrlCache(const UrlCacheCalls& calls = UrlCacheCalls::System());
