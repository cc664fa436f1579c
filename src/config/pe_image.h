#pragma once
// Where the deployment archive lies inside the executable file: the bytes
// between the end of the executable image and the certificate table (if
// the file is signed) or the end of the file.
#include <cstddef>
#include <cstdint>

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
