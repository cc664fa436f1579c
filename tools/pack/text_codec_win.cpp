/*
 * Converts text between bytes and UTF-16 through the Windows code page calls. Both directions call
 * the API twice, first for the output length and then to fill a buffer of that size. The first
 * call also does the checking, so input it rejects gives nullopt before anything is allocated.
 */
#include "text_codec.h"

#include <windows.h>

namespace {
UINT CodePage(TextEncoding encoding) { return encoding == TextEncoding::kGbk ? 936 : CP_UTF8; }
}  // namespace

std::optional<std::u16string> DecodeText(std::string_view bytes, TextEncoding encoding) {
    // The API reports 0 for a zero length, which would otherwise look like a failure below.
    if (bytes.empty()) return std::u16string();
    const int length = int(bytes.size());
    // Counts UTF-16 units, not characters: a four-byte UTF-8 emoji gives 2.
    int wide = MultiByteToWideChar(CodePage(encoding), MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
    if (wide <= 0) return std::nullopt;
    std::u16string text(size_t(wide), u'\0');
    MultiByteToWideChar(CodePage(encoding), MB_ERR_INVALID_CHARS, bytes.data(), length,
                        reinterpret_cast<wchar_t*>(text.data()), wide);
    return text;
}

std::optional<std::string> EncodeText(std::u16string_view text, TextEncoding encoding) {
    if (text.empty()) return std::string();
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int length = int(text.size());
    // UTF-8 holds every character but a lone surrogate; GBK's gaps show as
    // the default character having been used (best fits are refused).
    const bool utf8 = encoding == TextEncoding::kUtf8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    // For CP_UTF8 the API fails if this pointer is not null.
    BOOL* usedDefaultOut = utf8 ? nullptr : &usedDefault;
    int size = WideCharToMultiByte(CodePage(encoding), flags, wide, length, nullptr, 0, nullptr, usedDefaultOut);
    if (size <= 0 || usedDefault) return std::nullopt;
    std::string bytes(size_t(size), '\0');
    WideCharToMultiByte(CodePage(encoding), flags, wide, length, bytes.data(), size, nullptr, usedDefaultOut);
    return bytes;
}
