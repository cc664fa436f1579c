#pragma once
// Whether a file is a private key or a certificate, which must never go to
// every player: by its name (its own, or a link's target's), or by its
// content, wherever in the file a PEM block begins, and in the binary
// forms key tools write (DER keys and certificates, PKCS#12, Java key
// stores, PuTTY and Windows key blobs). Plain C++: both builds of pack give
// the same answer for the same bytes.
#include <cstdint>
#include <string>
#include <vector>

// By the name alone ("signer.KEY", "release.pfx", "deploy.ppk"), case-insensitive.
bool HasKeyOrCertificateName(const std::string& name);

// By the content alone: `bytes` is the whole file.
bool HasKeyOrCertificateContent(const std::vector<uint8_t>& bytes);

inline bool IsKeyOrCertificate(const std::string& name, const std::vector<uint8_t>& bytes) {
    return HasKeyOrCertificateName(name) || HasKeyOrCertificateContent(bytes);
}
