#include "game/account_fetch_win.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>

#include "platform/http_get_win.h"
#include "platform/text.h"

namespace {
// A stalled interface holds a lookup for seconds, never minutes.
constexpr DWORD kLookupTimeoutMs = 5000;
// And a reply trickled in byte by byte ends after this long.
constexpr DWORD kLookupDeadlineMs = 10000;
// A reply is a small JSON object; anything far larger is not one.
constexpr size_t kMostReplyBytes = 64 * 1024;
}  // namespace

std::optional<std::string> FetchAccountReply(const std::string& url, DWORD timeLeftMs) {
    HttpOptions options;
    options.flags = INTERNET_FLAG_TRANSFER_ASCII;
    options.timeoutMs = std::min(kLookupTimeoutMs, timeLeftMs);
    options.maxBody = kMostReplyBytes;
    options.deadlineMs = std::min(kLookupDeadlineMs, timeLeftMs);
    HttpReply reply = HttpGetUrl(url, options);
    if (!reply.received || reply.status < 200 || reply.status >= 300 || !reply.complete) return std::nullopt;
    return reply.body;
}

std::string OemFromReplyText(const std::string& utf8, size_t maxUnits) {
    std::wstring wide = WideFromUtf8(utf8.c_str());
    if (maxUnits && wide.size() > maxUnits) {
        wide.resize(maxUnits);
        if (wide.back() >= 0xD800 && wide.back() <= 0xDBFF) wide.pop_back();  // half a pair
    }
    return OemFromWide(wide);
}
