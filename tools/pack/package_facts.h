#pragma once
// What pack --list tells of a packaged executable besides its members: the
// machine it is built for, and its signature: the signer's name and
// whether a timestamp countersigns it (without one, the signature ends
// with the certificate's validity).
#include <cstddef>
#include <cstdint>
#include <string>

struct PackageFacts {
    std::string machine;     // "i686", "x86_64", or the PE machine number
    bool isSigned = false;
    std::string signer;      // the common name of the signing certificate's subject; "" when unknown
    bool timestamped = false;
};

PackageFacts ReadPackageFacts(const uint8_t* file, size_t size);
