// The cache clearing's walk over the browser's URL cache, against stand-in
// cache calls: a well-behaved cache is emptied; one that keeps asking for
// a larger buffer, asks for the same size again or for an absurd one ends
// the walk instead of spinning it, and the enumeration is closed either way.
#include <gtest/gtest.h>

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/url_cache_win.h"

namespace {

// How the entry at `misbehaving` answers when its buffer is too small.
enum class Asks {
    kOnceWhatItNeeds,  // a well-behaved cache
    kEverMore,         // 100 bytes more at every call
    kTheSameAgain,     // the size it was just given
    kAbsurdly,         // 64 MiB
};

// A cache of entries that each need `entrySize` bytes; the walk's calls are
// counted. After 1000 calls it answers "no more items" whatever happens, so
// a walk without bounds ends too (and fails on the count).
class FakeCache {
public:
    FakeCache(int entries, int misbehaving, Asks asks) : misbehaving_(misbehaving), asks_(asks) {
        for (int i = 0; i < entries; ++i) urls_.push_back("http://cdn.example.com/" + std::to_string(i) + ".js");
    }

    UrlCacheCalls Calls() {
        return {[this](INTERNET_CACHE_ENTRY_INFOA* entry, DWORD* size) -> HANDLE {
                    next_ = 0;
                    return Read(entry, size) ? kHandle : nullptr;
                },
                [this](HANDLE handle, INTERNET_CACHE_ENTRY_INFOA* entry, DWORD* size) -> BOOL {
                    EXPECT_EQ(handle, kHandle);
                    return Read(entry, size);
                },
                [this](const char* url) -> BOOL {
                    deleted.push_back(url);
                    return TRUE;
                },
                [this](HANDLE handle) {
                    EXPECT_EQ(handle, kHandle);
                    ++closed;
                }};
    }

    int calls = 0;
    int closed = 0;
    std::vector<std::string> deleted;

private:
    static constexpr DWORD kEntrySize = 512;
    HANDLE const kHandle = reinterpret_cast<HANDLE>(0x1234);

    DWORD Needs(DWORD given) const {
        if (next_ != misbehaving_) return kEntrySize;
        switch (asks_) {
        case Asks::kOnceWhatItNeeds:
            return 2 * kEntrySize;  // this one is larger than the others
        case Asks::kEverMore:
            return std::max(given, kEntrySize) + 100;
        case Asks::kTheSameAgain:
            return given;
        case Asks::kAbsurdly:
            return 64u * 1024 * 1024;
        }
        return kEntrySize;
    }

    BOOL Read(INTERNET_CACHE_ENTRY_INFOA* entry, DWORD* size) {
        if (++calls > 1000 || next_ >= urls_.size()) {
            SetLastError(ERROR_NO_MORE_ITEMS);
            return FALSE;
        }
        DWORD needs = Needs(*size);
        if (!entry || *size < needs || (asks_ != Asks::kOnceWhatItNeeds && next_ == misbehaving_)) {
            *size = needs;
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        *entry = {};
        entry->lpszSourceUrlName = const_cast<char*>(urls_[next_].c_str());
        ++next_;
        return TRUE;
    }

    std::vector<std::string> urls_;
    size_t next_ = 0;
    size_t misbehaving_;
    Asks asks_;
};

struct WalkCase {
    const char* name;
    int misbehaving;  // the entry that asks oddly
    Asks asks;
    size_t deleted;   // entries deleted before the walk ends
};

class CacheWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(CacheWalk, EndsBoundedAndClosesTheEnumeration) {
    const WalkCase& c = GetParam();
    FakeCache cache(5, c.misbehaving, c.asks);
    EXPECT_EQ(ClearUrlCache(cache.Calls()), int(c.deleted)) << c.name;
    EXPECT_EQ(cache.deleted.size(), c.deleted) << c.name;
    // Each entry is read at most once plus its bounded growths, and the end
    // of the cache is one call more.
    EXPECT_LE(cache.calls, 5 * (1 + kBufferGrowthsPerEntry) + 1) << c.name << ": the walk spun";
    EXPECT_EQ(cache.closed, c.misbehaving == 0 && c.asks != Asks::kOnceWhatItNeeds ? 0 : 1)
        << c.name << ": an enumeration opened is closed once";
}

INSTANTIATE_TEST_SUITE_P(
    , CacheWalk,
    testing::Values(WalkCase{"a well-behaved cache, one entry larger", 2, Asks::kOnceWhatItNeeds, 5},
                    WalkCase{"an entry that keeps asking for more", 2, Asks::kEverMore, 2},
                    WalkCase{"an entry that asks for the same size again", 2, Asks::kTheSameAgain, 2},
                    WalkCase{"an entry that asks for 64 MiB", 2, Asks::kAbsurdly, 2},
                    WalkCase{"the first entry keeps asking for more", 0, Asks::kEverMore, 0}),
    [](const testing::TestParamInfo<WalkCase>& info) { return "case" + std::to_string(info.index); });

}  // namespace
