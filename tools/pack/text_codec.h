#pragma once
// The system's conversions between the two encodings a settings text
// arrives in, GBK (code page 936, what the program reads) and UTF-8, by
// way of UTF-16. glibc's iconv natively, the code-page API on Windows.
#include <optional>
#include <string>
#include <string_view>

enum class TextEncoding { kGbk, kUtf8 };

// The characters of `bytes`; nothing when they hold a sequence that is not
// valid in `encoding` (a cut character included).
std::optional<std::u16string> DecodeText(std::string_view bytes, TextEncoding encoding);

// The bytes of `text` in `encoding`; nothing when it holds a character the
// encoding cannot represent (no replacement characters, no best fits).
std::optional<std::string> EncodeText(std::u16string_view text, TextEncoding encoding);
