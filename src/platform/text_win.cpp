#include "platform/text.h"

#include <windows.h>

namespace {
std::wstring Widen(UINT codePage, const char* text) {
    int length = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(codePage, 0, text, -1, wide.data(), length);
    wide.resize(size_t(length) - 1);
    return wide;
}
}  // namespace

std::wstring WideFromUtf8(const char* text) { return Widen(CP_UTF8, text); }
std::wstring WideFromAnsi(const char* text) { return Widen(CP_ACP, text); }

std::string OemFromWide(const std::wstring& text) {
    if (text.empty()) return {};
    int length = WideCharToMultiByte(CP_OEMCP, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string bytes(size_t(length), '\0');
    WideCharToMultiByte(CP_OEMCP, 0, text.data(), int(text.size()), bytes.data(), length, nullptr, nullptr);
    return bytes;
}
