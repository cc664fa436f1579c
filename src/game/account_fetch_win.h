#pragma once
// Requests to the platform's account interface, made by the game window's
// lookup worker: bounded in time and size.
#include <windows.h>

#include <optional>
#include <string>

// The whole body of a 2xx reply to a GET of `url`, or nothing (no
// answer, another status, a cut or oversized body). Connecting, sending,
// each wait and the whole body are bounded, and none of them outlasts
// `timeLeftMs` (name resolution aside, which WinINet does not bound).
std::optional<std::string> FetchAccountReply(const std::string& url, DWORD timeLeftMs);

// A UTF-8 text of a reply as the windows hold texts: in the OEM code page,
// at most `maxUnits` UTF-16 units before the conversion (0: all of it;
// half a surrogate pair is dropped).
std::string OemFromReplyText(const std::string& utf8, size_t maxUnits = 0);
