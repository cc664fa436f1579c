#pragma once
// The settings of the real game window made inside a probe's process: the
// package read from a file, with the account interface pointed at a closed
// loopback port so that set-up waits for no network.
#include <string>

#include "config/client_config.h"

// Opens the package at `path` into `config` and points its account
// interface nowhere. Returns the base address of that closed port
// ("http://127.0.0.1:<port>", for the game page's address too), or an empty
// string when the package cannot be read.
std::string OpenOfflinePackage(const char* path, CClientConfig& config);
