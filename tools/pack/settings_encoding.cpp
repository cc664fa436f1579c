/*
 * Decides which encoding a settings text is in and returns it as GBK bytes, or as a refusal that
 * names a line. The whole text is tested first; it is split into lines when a test fails, to find
 * the line to report. UTF-8 goes through a conversion with its own checks, ASCII and GBK pass
 * through byte for byte, and a text that is neither is examined for a mixture of the two. A
 * separate function turns GBK values back into UTF-8 for messages.
 */
#include "settings_encoding.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "text_codec.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The cast matters where char is signed: a byte such as 0xD6 would be negative there and pass for
// ASCII. An empty text counts as ASCII.
bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsValid(std::string_view text, TextEncoding encoding) { return DecodeText(text, encoding).has_value(); }

// Splits at LF alone, so a CR stays at the end of its line. The piece after the last LF is added
// even when empty, so there is at least one line. LF is no part of a multi-byte character in GBK
// or UTF-8, so no character is cut. The views point into `text`, which must outlive them.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

// The first line (1-based) for which `bad` holds, or 0.
template <typename Predicate>
int FirstLine(const std::vector<std::string_view>& lines, Predicate bad) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (bad(lines[i])) return int(i + 1);
    return 0;
}

SettingsText Unreadable(int line, std::string problem) {
    SettingsText result;
    result.result = SettingsText::kUnreadable;
    result.line = line;
    result.problem = std::move(problem);
    return result;
}

// The first character of a UTF-8 line that GBK cannot hold, for the message.
std::string FirstCharacterWithoutGbkForm(std::string_view line) {
    std::u16string text = DecodeText(line, TextEncoding::kUtf8).value_or(u"");
    for (size_t i = 0; i < text.size();) {
        // A high surrogate with a unit after it is taken as a pair, so that both halves are
        // encoded and reported as one character.
        size_t length = (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size()) ? 2 : 1;
        std::u16string_view character(text.data() + i, length);
        if (!EncodeText(character, TextEncoding::kGbk)) {
            // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, shown as
            // U+1F600.
            char32_t code = length == 2 ? 0x10000 + ((character[0] - 0xD800) << 10) + (character[1] - 0xDC00)
                                        : character[0];
            char number[16];
            std::snprintf(number, sizeof number, "U+%04X", unsigned(code));
            return "\"" + EncodeText(character, TextEncoding::kUtf8).value_or("?") + "\" (" + number + ")";
        }
        i += length;
    }
    // Reached when each character has a GBK form by itself; the message then stays general.
    return "a character";
}

// The checks run from the most basic to the last: valid UTF-8, no replacement characters, a GBK
// form for everything. `text` comes without its byte-order mark; the flag just changes the wording
// of the first refusal.
SettingsText FromUtf8(std::string_view text, bool byteOrderMark) {
    std::vector<std::string_view> lines = Lines(text);
    std::optional<std::u16string> characters = DecodeText(text, TextEncoding::kUtf8);
    if (!characters) {
        int line = FirstLine(lines, [](std::string_view l) { return !IsValid(l, TextEncoding::kUtf8); });
        return Unreadable(line, byteOrderMark ? "is not UTF-8, though the text starts with UTF-8's byte-order mark"
                                              : "is not UTF-8");
    }
    // An editor that opened a GBK text as UTF-8 put U+FFFD for each of its
    // Chinese characters, and saved that: the characters are gone.
    if (characters->find(u'\uFFFD') != std::u16string::npos) {
        int line = FirstLine(lines, [](std::string_view l) {
            return DecodeText(l, TextEncoding::kUtf8).value_or(u"").find(u'\uFFFD') != std::u16string::npos;
        });
        return Unreadable(line, "holds the replacement character U+FFFD: an editor opened this GBK text as UTF-8 "
                                "and saved it, losing its Chinese characters; take the GBK original again, or open it "
                                "as GBK (code page 936, \"Chinese Simplified\") before saving");
    }
    std::optional<std::string> gbk = EncodeText(*characters, TextEncoding::kGbk);
    if (!gbk) {
        int line = FirstLine(lines, [](std::string_view l) {
            return !EncodeText(DecodeText(l, TextEncoding::kUtf8).value_or(u""), TextEncoding::kGbk);
        });
        // The index relies on a line having been found (1 or more): when the whole text cannot be
        // encoded, one of its lines cannot either.
        return Unreadable(line, FirstCharacterWithoutGbkForm(lines[size_t(line - 1)]) +
                                    " has no GBK form: the program cannot show it");
    }
    SettingsText result;
    result.result = SettingsText::kConverted;
    result.bytes = std::move(*gbk);
    return result;
}

// Neither encoding reads the whole text: name the line that is neither, or
// the two lines that show the text mixes them.
SettingsText NeitherEncoding(std::string_view text) {
    std::vector<std::string_view> lines = Lines(text);
    auto notGbk = [](std::string_view l) { return !IsValid(l, TextEncoding::kGbk); };
    auto notUtf8 = [](std::string_view l) { return !IsValid(l, TextEncoding::kUtf8); };
    // A line that fails both tests is the clearest thing to report, so it is looked for before a
    // mixture.
    int neither = FirstLine(lines, [&](std::string_view l) { return notGbk(l) && notUtf8(l); });
    if (neither) return Unreadable(neither, "is neither GBK nor UTF-8");
    int utf8Line = FirstLine(lines, notGbk);
    int gbkLine = FirstLine(lines, notUtf8);
    return Unreadable(utf8Line, "is UTF-8, but line " + std::to_string(gbkLine) +
                                    " is GBK: save the whole text in one encoding");
}

}  // namespace

// The order of the tests decides the outcome: UTF-16 first, then the byte-order mark, then ASCII,
// and UTF-8 ahead of GBK.
SettingsText ToProgramEncoding(std::string_view text) {
    // UTF-16 ("Unicode" in Notepad) has a zero byte in every ASCII character.
    if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF" ||
        text.find('\0') != std::string_view::npos)
        return Unreadable(1, "is UTF-16 (\"Unicode\" in Notepad), which the program cannot read: save it as UTF-8 "
                             "(or as ANSI, which is GBK on a Chinese system)");
    const bool byteOrderMark = text.substr(0, kByteOrderMark.size()) == kByteOrderMark;
    // The mark is cut off and does not reach the result. A text with a mark counts as converted
    // even when the rest is plain ASCII.
    if (byteOrderMark) return FromUtf8(text.substr(kByteOrderMark.size()), true);
    if (!IsAscii(text)) {
        if (IsValid(text, TextEncoding::kUtf8)) return FromUtf8(text, false);
        if (!IsValid(text, TextEncoding::kGbk)) return NeitherEncoding(text);
    }
    SettingsText unchanged;
    unchanged.bytes = std::string(text);
    return unchanged;
}

// It is all or nothing: one bad byte makes the whole value fall back to escapes, its valid Chinese
// characters included. ASCII stays readable, so the letter A followed by byte 0xFF is shown as
// A\xFF.
std::string DisplayText(std::string_view gbk) {
    if (std::optional<std::u16string> text = DecodeText(gbk, TextEncoding::kGbk))
        if (std::optional<std::string> utf8 = EncodeText(*text, TextEncoding::kUtf8)) return *utf8;
    std::string shown;
    for (char c : gbk) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            shown += c;
        } else {
            // Room for the backslash, the x, two digits and the terminating zero.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            shown += escape;
        }
    }
    return shown;
}
