// MD5 for the native build: libmd's RFC 1321 implementation.
#include <md5.h>

#include "support/common.h"

bool Ccommon::Digest(const char* text, size_t length, uint8_t (&digest)[16]) {
    MD5_CTX context;
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const uint8_t*>(text), length);
    MD5Final(digest, &context);
    return true;
}
