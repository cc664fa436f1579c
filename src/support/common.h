#pragma once
// MD5 digests as lowercase hexadecimal text, for signing account requests.
#include <cstddef>
#include <cstdint>

// The context record of the platform's MD5Init/MD5Update/MD5Final.
struct Md5Context {
    uint32_t count[2];
    uint32_t state[4];
    uint8_t buffer[64];
    uint8_t digest[16];
};

#if defined(_WIN32) && !defined(_WIN64)
#define MD5_CALL __stdcall
#else
#define MD5_CALL
#endif

class Ccommon {
public:
    virtual ~Ccommon() = default;

    // 32 lowercase hex characters of the MD5 of `text` (up to its zero).
    // The result lives in one buffer shared by every call and object: copy
    // it before the next call. Empty when no MD5 implementation is at hand.
    const char* MD5String(const char* text);

    // 2 * n lowercase hex characters of `bytes`; n must be below 4096.
    const char* HexString(const unsigned char* bytes, size_t n);

private:
    using Md5InitFn = void(MD5_CALL*)(Md5Context*);
    using Md5UpdateFn = void(MD5_CALL*)(Md5Context*, const unsigned char*, unsigned);
    using Md5FinalFn = void(MD5_CALL*)(Md5Context*);

    // Fills the digest of `text`; false when no MD5 implementation exists.
    bool Digest(const char* text, size_t length, uint8_t (&digest)[16]);

    Md5InitFn md5Init_ = nullptr;
    Md5UpdateFn md5Update_ = nullptr;
    Md5FinalFn md5Final_ = nullptr;
};
