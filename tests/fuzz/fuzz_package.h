#pragma once
// Packages made in memory for the fuzzing harnesses and their regression
// cases: a minimal executable image with a ZIP archive behind it.
#include <cstdint>
#include <string>
#include <vector>

// The smallest image the archive locator accepts: DOS header, PE
// signature, file header, a PE32 optional header and one section whose
// raw data ends where the image ends.
std::vector<uint8_t> MinimalImage();

// A ZIP archive holding one stored member.
std::vector<uint8_t> StoredZip(const std::string& name, const uint8_t* bytes, size_t size);
