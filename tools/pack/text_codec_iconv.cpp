/*
 * Converts by way of UTF-16LE byte strings: both public functions share one iconv loop and differ
 * in which side is UTF-16. Naming the byte order fixes the layout on any machine and keeps iconv
 * from adding a byte-order mark. Text that cannot be converted gives nothing; a conversion the
 * system lacks throws.
 */
#include "text_codec.h"

#include <iconv.h>

#include <cerrno>
#include <memory>
#include <stdexcept>

namespace {

const char* IconvName(TextEncoding encoding) { return encoding == TextEncoding::kGbk ? "GBK" : "UTF-8"; }

struct IconvCloser {
    void operator()(void* descriptor) const { iconv_close(static_cast<iconv_t>(descriptor)); }
};
using Converter = std::unique_ptr<void, IconvCloser>;

Converter Open(const char* to, const char* from) {
    iconv_t descriptor = iconv_open(to, from);
    // iconv_open reports failure as -1, not null, so this is checked before the descriptor gets an
    // owner that would close it.
    if (descriptor == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("the system cannot convert ") + from + " to " + to);
    return Converter(descriptor);
}

// All of `input` converted, or nothing at the first byte sequence iconv
// refuses: invalid input, a cut character, or one the target lacks.
std::optional<std::string> Run(const char* to, const char* from, std::string_view input) {
    Converter converter = Open(to, from);
    std::string output(input.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char* out = output.data();
    size_t outLeft = output.size();
    while (inLeft > 0) {
        if (iconv(static_cast<iconv_t>(converter.get()), &in, &inLeft, &out, &outLeft) != size_t(-1)) continue;
        // Only a full buffer is retried. iconv has advanced `in` and `out` past what it converted,
        // so the loop resumes there.
        if (errno != E2BIG) return std::nullopt;
        // Growing may move the buffer, so the position is kept as an offset.
        size_t written = size_t(out - output.data());
        output.resize(output.size() * 2);
        out = output.data() + written;
        outLeft = output.size() - written;
    }
    output.resize(size_t(out - output.data()));
    return output;
}

}  // namespace

std::optional<std::u16string> DecodeText(std::string_view bytes, TextEncoding encoding) {
    std::optional<std::string> utf16 = Run("UTF-16LE", IconvName(encoding), bytes);
    if (!utf16) return std::nullopt;
    std::u16string text(utf16->size() / 2, u'\0');
    // Low byte first: bytes 60 4F become 0x4F60. The casts stop a negative char from filling the
    // high bits.
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = char16_t(uint8_t((*utf16)[2 * i]) | uint8_t((*utf16)[2 * i + 1]) << 8);
    return text;
}

std::optional<std::string> EncodeText(std::u16string_view text, TextEncoding encoding) {
    std::string utf16;
    utf16.reserve(text.size() * 2);
    for (char16_t unit : text) {
        utf16.push_back(char(unit & 0xFF));
        utf16.push_back(char(unit >> 8));
    }
    return Run(IconvName(encoding), "UTF-16LE", utf16);
}
