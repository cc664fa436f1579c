/*
 * Converts text through two helpers that call the system twice, first for the length and then for
 * the content. Widen reads up to a terminator, while Narrow goes by the string's own size.
 * OemFromWideExactly adds checks of its own and returns nothing rather than altered text.
 */
#include "platform/text.h"

#include <windows.h>

namespace {
std::wstring Widen(UINT codePage, const char* text) {
    int length = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(codePage, 0, text, -1, wide.data(), length);
    // The length of -1 makes the count include the terminator, which is cut off here: "ab" gives
    // 3, and 2 characters stay.
    wide.resize(size_t(length) - 1);
    return wide;
}

std::string Narrow(UINT codePage, const std::wstring& text) {
    if (text.empty()) return {};
    int length = WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string bytes(size_t(length), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), bytes.data(), length, nullptr, nullptr);
    return bytes;
}
}  // namespace

std::wstring WideFromUtf8(const char* text) { return Widen(CP_UTF8, text); }
std::wstring WideFromAnsi(const char* text) { return Widen(CP_ACP, text); }
std::string OemFromWide(const std::wstring& text) { return Narrow(CP_OEMCP, text); }
std::string AnsiFromWide(const std::wstring& text) { return Narrow(CP_ACP, text); }
std::string Utf8FromWide(const std::wstring& text) { return Narrow(CP_UTF8, text); }

std::optional<std::string> OemFromWideExactly(const std::wstring& text) {
    // Empty text converts exactly, but the system call rejects a length of zero, which would look
    // like a failure further down.
    if (text.empty()) return std::string();
    // A system set to UTF-8 writes every character; the conversion takes no
    // default-character flags for it.
    if (GetOEMCP() == CP_UTF8) {
        // An unpaired surrogate has no UTF-8 form: this flag makes the call fail on it, where
        // Narrow would put in a replacement character.
        int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0,
                                         nullptr, nullptr);
        if (length <= 0) return std::nullopt;
        return Narrow(CP_UTF8, text);
    }
    BOOL lossy = FALSE;
    // The flag turns look-alikes into the default character, so lossy reports both kinds of loss.
    int length = WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, text.data(), int(text.size()), nullptr, 0,
                                     nullptr, &lossy);
    if (length <= 0 || lossy) return std::nullopt;
    std::string bytes(size_t(length), '\0');
    WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, text.data(), int(text.size()), bytes.data(), length, nullptr,
                        &lossy);
    // The way back must give the very same text.
    int back = MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), length, nullptr, 0);
    // A failed way back leaves this empty, which cannot equal the non-empty text, so it is refused
    // too.
    std::wstring roundTrip(size_t(back > 0 ? back : 0), L'\0');
    if (back > 0) MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), length, roundTrip.data(), back);
    if (lossy || roundTrip != text) return std::nullopt;
    return bytes;
}
