// MD5 from the platform: advapi32's MD5Init/MD5Update/MD5Final, looked up
// at run time as they are not in its import library.
#include <windows.h>

#include <cstring>

#include "support/common.h"

bool Ccommon::Digest(const char* text, size_t length, uint8_t (&digest)[16]) {
    HMODULE advapi = LoadLibraryA("advapi32.dll");  // kept loaded for the run
    if (!advapi) return false;
    md5Init_ = reinterpret_cast<Md5InitFn>(reinterpret_cast<void*>(GetProcAddress(advapi, "MD5Init")));
    md5Update_ = reinterpret_cast<Md5UpdateFn>(reinterpret_cast<void*>(GetProcAddress(advapi, "MD5Update")));
    md5Final_ = reinterpret_cast<Md5FinalFn>(reinterpret_cast<void*>(GetProcAddress(advapi, "MD5Final")));
    if (!md5Init_ || !md5Update_ || !md5Final_) return false;

    Md5Context context{};
    md5Init_(&context);
    md5Update_(&context, reinterpret_cast<const unsigned char*>(text), static_cast<unsigned>(length));
    md5Final_(&context);
    std::memcpy(digest, context.digest, sizeof digest);
    return true;
}
