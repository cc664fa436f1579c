#pragma once
#include <string>

// The game platform's login host, a build setting (CLIENT_LOGIN_HOST).
#ifndef CLIENT_LOGIN_HOST
#define CLIENT_LOGIN_HOST "game.localhost"
#endif

#define CLIENT_WIDEN_(text) L##text
#define CLIENT_WIDEN(text) CLIENT_WIDEN_(text)
#define CLIENT_LOGIN_HOST_W CLIENT_WIDEN(CLIENT_LOGIN_HOST)

inline constexpr char kLoginHost[] = CLIENT_LOGIN_HOST;

// What the game window looks for in a completed document's address before
// it shows the page and enables the refresh button: the login host's pages.
// The host is the deployment's `loginHost`, the build setting by default.
inline std::string LoginPageMarker(const std::string& loginHost) { return "." + loginHost + "/login"; }
