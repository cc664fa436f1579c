#include "platform/url_cache_win.h"

#include <windows.h>
#include <wininet.h>

#include <vector>

namespace {
class CacheEnumeration {
public:
    ~CacheEnumeration() {
        if (handle_) FindCloseUrlCache(handle_);
    }
    HANDLE* Put() { return &handle_; }
    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_ = nullptr;
};

INTERNET_CACHE_ENTRY_INFOA* Entry(std::vector<char>& buffer) {
    return reinterpret_cast<INTERNET_CACHE_ENTRY_INFOA*>(buffer.data());
}
}  // namespace

int ClearUrlCache() {
    // The first call, without a buffer, tells the size the first entry needs;
    // any other answer (an empty cache) ends here.
    DWORD size = 0;
    HANDLE probe = FindFirstUrlCacheEntryA(nullptr, nullptr, &size);
    DWORD error = GetLastError();
    if (probe) FindCloseUrlCache(probe);
    if (probe || error != ERROR_INSUFFICIENT_BUFFER || size == 0) return 0;

    std::vector<char> buffer(size);
    CacheEnumeration enumeration;
    *enumeration.Put() = FindFirstUrlCacheEntryA(nullptr, Entry(buffer), &size);
    if (!enumeration.Get()) return 0;
    int deleted = 0;
    // An entry in use cannot be deleted: it stays and the walk goes on.
    if (DeleteUrlCacheEntryA(Entry(buffer)->lpszSourceUrlName)) ++deleted;
    for (;;) {
        size = DWORD(buffer.size());
        if (FindNextUrlCacheEntryA(enumeration.Get(), Entry(buffer), &size)) {
            if (DeleteUrlCacheEntryA(Entry(buffer)->lpszSourceUrlName)) ++deleted;
        } else if (GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
            buffer.assign(size, 0);
        } else {
            return deleted;  // the end of the cache
        }
    }
}
