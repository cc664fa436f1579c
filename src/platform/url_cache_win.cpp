#include "platform/url_cache_win.h"

#include <vector>

namespace {
INTERNET_CACHE_ENTRY_INFOA* Entry(std::vector<char>& buffer) {
    return reinterpret_cast<INTERNET_CACHE_ENTRY_INFOA*>(buffer.data());
}

// The enumeration handle, closed however the walk ends.
class CacheEnumeration {
public:
    CacheEnumeration(const UrlCacheCalls& calls, HANDLE handle) : calls_(calls), handle_(handle) {}
    ~CacheEnumeration() {
        if (handle_) calls_.close(handle_);
    }
    CacheEnumeration(const CacheEnumeration&) = delete;
    CacheEnumeration& operator=(const CacheEnumeration&) = delete;
    HANDLE Get() const { return handle_; }

private:
    const UrlCacheCalls& calls_;
    HANDLE handle_;
};

// One entry read into `buffer` by `read` (a find call that takes the
// buffer and its size), the buffer grown when the entry needs more. False
// at the end of the cache, on an error, and when the entry asks for more
// than an entry can need or for more again and again: the walk ends.
template <typename Read>
bool ReadEntry(std::vector<char>& buffer, Read read) {
    for (int growths = 0;; ++growths) {
        DWORD size = DWORD(buffer.size());
        if (read(Entry(buffer), &size)) return true;
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
        if (growths == kBufferGrowthsPerEntry || size <= buffer.size() || size > kLargestCacheEntry) return false;
        buffer.assign(size, 0);
    }
}
}  // namespace

UrlCacheCalls UrlCacheCalls::System() {
    return {[](INTERNET_CACHE_ENTRY_INFOA* entry, DWORD* size) { return FindFirstUrlCacheEntryA(nullptr, entry, size); },
            [](HANDLE enumeration, INTERNET_CACHE_ENTRY_INFOA* entry, DWORD* size) {
                return FindNextUrlCacheEntryA(enumeration, entry, size);
            },
            [](const char* url) { return DeleteUrlCacheEntryA(url); },
            [](HANDLE enumeration) { FindCloseUrlCache(enumeration); }};
}

int ClearUrlCache(const UrlCacheCalls& calls) {
    // The first entry with an empty buffer tells the size it needs; an
    // empty cache ends the walk at once.
    std::vector<char> buffer;
    HANDLE first = nullptr;
    bool found = ReadEntry(buffer, [&](INTERNET_CACHE_ENTRY_INFOA* entry, DWORD* size) {
        first = calls.findFirst(buffer.empty() ? nullptr : entry, size);
        return first != nullptr;
    });
    CacheEnumeration enumeration(calls, first);
    if (!found || buffer.empty()) return 0;
    int deleted = 0;
    do {
        // An entry in use cannot be deleted: it stays and the walk goes on.
        if (calls.deleteEntry(Entry(buffer)->lpszSourceUrlName)) ++deleted;
    } while (ReadEntry(buffer, [&](INTERNET_CACHE_ENTRY_INFOA* entry, DWORD* size) {
        return calls.findNext(enumeration.Get(), entry, size);
    }));
    return deleted;
}
