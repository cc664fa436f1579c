#pragma once
// What pack publish needs to know about an executable's Authenticode
// signature before every client downloads it: does it verify, is it
// timestamped, and which certificate signed it.
//
// On Windows the system's own verifier decides (as it does for the
// clients); elsewhere osslsigncode checks the digest and the signature,
// and OpenSSL reads the signer and the timestamp.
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
