#pragma once
// Authenticode checks of executables: is the signature valid, and who signed.
#include <windows.h>

#include <string>
#include <vector>

// The encoded certificate of the file's signer when its signature is valid
// (WinVerifyTrust, no user interface, no revocation check); empty when the
// file is unsigned, damaged, or its signature fails.
// Paths are UTF-8. With `file` given, the check reads the file through that
// open handle (which must allow reading), not by its name.
std::vector<BYTE> VerifiedSignerCertificate(const std::string& path, HANDLE file = nullptr);

// True when both files carry valid signatures by the very same certificate.
bool SignedBySameCertificate(const std::string& file, const std::string& reference, HANDLE fileHandle = nullptr);
