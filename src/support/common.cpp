/*
 * Turns bytes into hex text; the MD5 text is its digest passed through the same conversion, so
 * both results share one buffer.
 */
#include "support/common.h"

#include <cstring>

namespace {
// Shared by all calls: a result is valid until the next one.
char resultBuffer[8192];
}  // namespace

const char* Ccommon::HexString(const unsigned char* bytes, size_t n) {
    static const char kDigits[] = "0123456789abcdef";
    // An n of 4096 or more is cut to 4095, giving 8190 digits and room for the zero.
    if (n >= sizeof resultBuffer / 2) n = sizeof resultBuffer / 2 - 1;
    for (size_t i = 0; i < n; ++i) {
        resultBuffer[2 * i] = kDigits[bytes[i] >> 4];
        resultBuffer[2 * i + 1] = kDigits[bytes[i] & 0x0F];
    }
    resultBuffer[2 * n] = '\0';
    return resultBuffer;
}

const char* Ccommon::MD5String(const char* text) {
    uint8_t digest[16];
    if (!Digest(text, std::strlen(text), digest)) {
        resultBuffer[0] = '\0';
        return resultBuffer;
    }
    return HexString(digest, sizeof digest);
}
