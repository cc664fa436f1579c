#pragma once
// HTTP GET of a full address (http or https) over WinINet, for the update
// check and the account lookups. Proxy settings and cookies are the ones
// WinINet keeps for the user.
#include <windows.h>

#include <functional>
#include <string>

struct HttpReply {
    bool received = false;  // a response came back (any status)
    bool complete = false;  // the body was read to its end
    DWORD status = 0;       // HTTP status code
    DWORD error = 0;        // the WinINet or system error when something failed
    std::string body;       // the whole body, unless a piece handler took it
};

struct HttpOptions {
    DWORD flags = 0;       // INTERNET_FLAG_* of the request
    DWORD timeoutMs = 0;   // connect, send and receive time-outs each; 0 keeps WinINet's
    size_t maxBody = 0;    // a longer body is cut off (complete stays false); 0 = no limit
    DWORD deadlineMs = 0;  // the reading ends this long after the request began (complete stays false); 0 = none
};

// Called with each piece of the body as it arrives; false stops reading.
using BodyPieceHandler = std::function<bool(const char* bytes, size_t size)>;

// GET `url`. Only http and https addresses are fetched. Every handle is
// closed before it returns. Without a piece handler the body is collected
// into the reply.
HttpReply HttpGetUrl(const std::string& url, const HttpOptions& options = {},
                     const BodyPieceHandler& onPiece = nullptr);
