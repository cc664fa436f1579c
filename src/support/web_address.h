#pragma once
// Web addresses: what the program fetches and lets pages open. WinINet and
// the browser would also take ftp:, file: and share paths.
#include <cctype>
#include <cstring>
#include <string>

// An http:// or https:// address, in any letter case.
inline bool IsWebAddress(const std::string& url) {
    for (const char* scheme : {"http://", "https://"}) {
        size_t length = std::strlen(scheme);
        bool same = url.size() >= length;
        for (size_t i = 0; same && i < length; ++i)
            same = std::tolower(static_cast<unsigned char>(url[i])) == scheme[i];
        if (same) return true;
    }
    return false;
}
