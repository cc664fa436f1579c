#pragma once
// The game platform's login host, a build setting (CLIENT_LOGIN_HOST).
#ifndef CLIENT_LOGIN_HOST
#define CLIENT_LOGIN_HOST "game.localhost"
#endif

inline constexpr char kLoginHost[] = CLIENT_LOGIN_HOST;
