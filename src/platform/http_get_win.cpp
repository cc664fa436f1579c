#include "platform/http_get_win.h"

#include <wininet.h>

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

// WinINet would also open ftp: and file: addresses; only web addresses are wanted.
bool IsWebAddress(const std::string& url) {
    auto startsWith = [&](const char* scheme) { return _strnicmp(url.c_str(), scheme, strlen(scheme)) == 0; };
    return startsWith("http://") || startsWith("https://");
}

void SetTimeouts(HINTERNET session, DWORD milliseconds) {
    if (milliseconds == 0) return;
    for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT})
        InternetSetOptionA(session, option, &milliseconds, sizeof milliseconds);
}

}  // namespace

HttpReply HttpGetUrl(const std::string& url, const HttpOptions& options, const BodyPieceHandler& onPiece) {
    if (!IsWebAddress(url)) return Failed(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    InternetHandle session(InternetOpenA("Launcher", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session) return Failed(GetLastError());
    SetTimeouts(session.Get(), options.timeoutMs);
    InternetHandle request(InternetOpenUrlA(session.Get(), url.c_str(), nullptr, 0, options.flags | INTERNET_FLAG_NO_UI, 1));
    if (!request) return Failed(GetLastError());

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
        DWORD read = 0;
        if (!InternetReadFile(request.Get(), piece, sizeof piece, &read)) {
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
