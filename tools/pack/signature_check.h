#pragma once
// What pack publish needs to know about an executable's Authenticode
// signature before every client downloads it: does it verify, is it
// timestamped, and which certificate signed it; and what pack --list tells
// of it.
//
// On Windows the system's own verifier decides (as it does for the
// clients); elsewhere osslsigncode checks the digest and the signature,
// and OpenSSL reads the signer and the timestamp.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct SignatureCheck {
    enum Result {
        kUnsigned,       // no certificate table
        kDoesNotVerify,  // the signed bytes were changed, or the signature is damaged
        kVerifies,
    };
    Result result = kUnsigned;
    std::string problem;               // why it does not verify, for the deployer
    bool timestamped = false;          // a countersignature vouches for the signing time
    std::vector<uint8_t> signer;       // the signer's certificate, DER-encoded
};

// Throws std::runtime_error when the check cannot be made at all (the
// verifier is missing).
SignatureCheck CheckSignature(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);

// What an executable's signature says of itself, read without verifying
// it (pack --list tells what a package carries; publish verifies): who
// signed it and whether a timestamp countersigns it. Read by the same
// library as the check above.
struct SignatureFacts {
    bool isSigned = false;     // it carries a certificate table
    std::string signer;        // the common name of the signing certificate's subject (UTF-8); "" when unknown
    bool timestamped = false;  // a classic or an RFC 3161 countersignature
};
SignatureFacts ReadSignatureFacts(const uint8_t* file, size_t size);
