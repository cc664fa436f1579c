#pragma once
// Requests to the platform's account interface, shared by the game
// window's name lookups and the GM chat window's page lookup: bounded in
// time and size, since the window waits for them before it shows.
#include <optional>
#include <string>

// The whole body of a 2xx reply to a GET of `url`, or nothing (no
// answer, another status, a cut or oversized body).
std::optional<std::string> FetchAccountReply(const std::string& url);

// A UTF-8 text of a reply as the windows hold texts: in the OEM code page,
// at most `maxUnits` UTF-16 units before the conversion (0: all of it;
// half a surrogate pair is dropped).
std::string OemFromReplyText(const std::string& utf8, size_t maxUnits = 0);
