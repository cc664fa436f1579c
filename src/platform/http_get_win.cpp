#include "platform/http_get_win.h"

#include <wininet.h>

#include <algorithm>

#include "support/web_address.h"

namespace {

class InternetHandle {
public:
    explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
    ~InternetHandle() {
        if (handle_) InternetCloseHandle(handle_);
    }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    HINTERNET Get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    HINTERNET handle_;
};

HttpReply Failed(DWORD error) {
    HttpReply reply;
    reply.error = error;
    return reply;
}


void SetTimeouts(HINTERNET handle, DWORD milliseconds) {
    if (milliseconds == 0) return;
    for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT})
        InternetSetOptionA(handle, option, &milliseconds, sizeof milliseconds);
}

// The parts of an address WinINet connects and asks with.
struct UrlParts {
    std::string host, user, password, object;  // object: path and query, no fragment
    INTERNET_PORT port = 0;
    bool secure = false;
};

bool Crack(const std::string& url, UrlParts& parts) {
    URL_COMPONENTSA c{};
    c.dwStructSize = sizeof c;
    c.dwHostNameLength = c.dwUserNameLength = c.dwPasswordLength = c.dwUrlPathLength = c.dwExtraInfoLength = 1;
    if (!InternetCrackUrlA(url.c_str(), DWORD(url.size()), 0, &c)) return false;
    parts.host.assign(c.lpszHostName, c.dwHostNameLength);
    if (c.lpszUserName) parts.user.assign(c.lpszUserName, c.dwUserNameLength);
    if (c.lpszPassword) parts.password.assign(c.lpszPassword, c.dwPasswordLength);
    std::string extra = c.lpszExtraInfo ? std::string(c.lpszExtraInfo, c.dwExtraInfoLength) : std::string();
    extra = extra.substr(0, extra.find('#'));
    parts.object = (c.lpszUrlPath && c.dwUrlPathLength ? std::string(c.lpszUrlPath, c.dwUrlPathLength) : "/") + extra;
    parts.port = c.nPort;
    parts.secure = c.nScheme == INTERNET_SCHEME_HTTPS;
    return !parts.host.empty();
}

}  // namespace

HttpReply HttpGetUrl(const std::string& url, const HttpOptions& options, const BodyPieceHandler& onPiece) {
    // The time-outs bound each wait; a server trickling its body needs a
    // bound of its own, counted from the start of the whole request.
    const DWORD requestSince = GetTickCount();
    UrlParts parts;
    if (!IsWebAddress(url) || !Crack(url, parts)) return Failed(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    InternetHandle session(InternetOpenA("Launcher", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session) return Failed(GetLastError());
    // The time-outs go on every handle: Windows passes them down from the
    // session, Wine only from the connection to its requests.
    SetTimeouts(session.Get(), options.timeoutMs);
    InternetHandle connection(InternetConnectA(session.Get(), parts.host.c_str(), parts.port,
                                               parts.user.empty() ? nullptr : parts.user.c_str(),
                                               parts.password.empty() ? nullptr : parts.password.c_str(),
                                               INTERNET_SERVICE_HTTP, 0, 1));
    if (!connection) return Failed(GetLastError());
    SetTimeouts(connection.Get(), options.timeoutMs);
    DWORD flags = options.flags | INTERNET_FLAG_NO_UI | (parts.secure ? INTERNET_FLAG_SECURE : 0);
    InternetHandle request(
        HttpOpenRequestA(connection.Get(), "GET", parts.object.c_str(), nullptr, nullptr, nullptr, flags, 1));
    if (!request) return Failed(GetLastError());
    SetTimeouts(request.Get(), options.timeoutMs);
    if (!HttpSendRequestA(request.Get(), nullptr, 0, nullptr, 0)) return Failed(GetLastError());

    HttpReply reply;
    DWORD size = sizeof reply.status;
    if (!HttpQueryInfoA(request.Get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &reply.status, &size, nullptr))
        return Failed(GetLastError());
    reply.received = true;
    // A server that closes early looks like a finished body to the reader:
    // the announced length tells a cut transfer from a whole one.
    DWORD announced = 0;
    size = sizeof announced;
    bool hasLength = HttpQueryInfoA(request.Get(), HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &announced,
                                    &size, nullptr) != FALSE;
    char piece[8192];
    size_t total = 0;
    for (;;) {
        if (options.deadlineMs != 0 && GetTickCount() - requestSince > options.deadlineMs) {
            reply.error = ERROR_INTERNET_TIMEOUT;
            break;
        }
        // Only what has arrived: a read for a whole piece would wait for
        // all of it, however slowly it trickles in.
        DWORD available = 0;
        if (!InternetQueryDataAvailable(request.Get(), &available, 0, 0)) {
            reply.error = GetLastError();
            break;
        }
        DWORD wanted = available ? std::min<DWORD>(available, sizeof piece) : DWORD(sizeof piece);
        DWORD read = 0;
        if (!InternetReadFile(request.Get(), piece, wanted, &read)) {
            reply.error = GetLastError();  // cut off: the body is not whole
            break;
        }
        if (read == 0) {
            reply.complete = !hasLength || total == announced;
            if (!reply.complete) reply.error = ERROR_INTERNET_CONNECTION_RESET;
            break;
        }
        total += read;
        if (options.maxBody != 0 && total > options.maxBody) {
            reply.error = ERROR_INSUFFICIENT_BUFFER;
            break;
        }
        if (onPiece) {
            if (!onPiece(piece, read)) break;
        } else {
            reply.body.append(piece, read);
        }
    }
    return reply;
}
