#pragma once
// Conversions between the program's byte strings and the wide API.
#include <optional>
#include <string>

// UTF-8 (the program's own texts) to UTF-16.
std::wstring WideFromUtf8(const char* text);
// Bytes of the system ANSI code page (settings text, paths) to UTF-16.
std::wstring WideFromAnsi(const char* text);
// UTF-16 (texts from the web: script strings, JSON) to bytes of the
// system's OEM code page (GBK on the players' systems); characters the
// code page lacks become its default character.
std::string OemFromWide(const std::wstring& text);
// UTF-16 to UTF-8 (paths the program handles as its own text).
std::string Utf8FromWide(const std::wstring& text);
// UTF-16 to the OEM code page, only when every character has its own
// place there (no default character, no look-alike): what the command
// interpreter reads back is then exactly the text.
std::optional<std::string> OemFromWideExactly(const std::wstring& text);
// UTF-16 to the system ANSI code page (what the narrow calls take).
std::string AnsiFromWide(const std::wstring& text);
