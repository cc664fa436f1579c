#pragma once
// HTTP GET over WinINet, for the update check and the account lookups.
#include <windows.h>

#include <functional>
#include <string>

struct HttpReply {
    bool received = false;  // a response came back (any status)
    bool complete = false;  // the body was read to its end
    DWORD status = 0;       // HTTP status code
    DWORD error = 0;        // the WinINet or system error when nothing came back
    std::string body;       // the whole body, unless a piece handler took it
};

// Called with each piece of the body as it arrives; false stops reading.
using BodyPieceHandler = std::function<bool(const char* bytes, size_t size)>;

// GET http://host:port/path. Every handle is closed before it returns.
// Without a piece handler the body is collected into the reply.
HttpReply HttpGet(const std::string& host, unsigned short port, const std::string& path,
                  const BodyPieceHandler& onPiece = nullptr);
