#pragma once
// Where the deployment archive lies inside the executable file: the bytes
// between the end of the executable image and the certificate table (if
// the file is signed) or the end of the file.
#include <cstddef>
#include <cstdint>
#include <optional>

struct ArchiveSpan {
    size_t offset = 0;  // first byte behind the image
    size_t length = 0;  // 0 when nothing is appended or the headers are unusable
};

// Reads the PE headers of `file` (size bytes). Every field is checked against
// the size; a truncated or malformed header yields a zero length.
ArchiveSpan FindAppendedArchive(const uint8_t* file, size_t size);

// True when the file carries an Authenticode certificate table (it was
// signed; whether the signature holds is for the system to say).
bool HasCertificateTable(const uint8_t* file, size_t size);

// Where that table lies: WIN_CERTIFICATE entries, each an 8-byte header and
// then its PKCS#7 signature. A zero length when the file carries none.
struct CertificateTableSpan {
    size_t offset = 0;
    size_t length = 0;
};
CertificateTableSpan FindCertificateTable(const uint8_t* file, size_t size);

// The machine field of the PE file header (0x14C for i686, 0x8664 for
// x86_64); nothing for a file that is no PE executable. A client runs only
// executables of its own machine, and the deployer's tools refuse to
// publish another's.
std::optional<uint16_t> ExecutableMachine(const uint8_t* file, size_t size);
