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

HttpReply Failed() {
    HttpReply reply;
    reply.error = GetLastError();
    return reply;
}

}  // namespace

HttpReply HttpGet(const std::string& host, unsigned short port, const std::string& path,
                  const BodyPieceHandler& onPiece) {
    InternetHandle session(InternetOpenA("Launcher", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session) return Failed();
    InternetHandle connection(
        InternetConnectA(session.Get(), host.c_str(), port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection) return Failed();
    const char* accept[] = {"*/*", nullptr};
    InternetHandle request(HttpOpenRequestA(connection.Get(), "GET", path.c_str(), nullptr, nullptr, accept,
                                            INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                                                INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI,
                                            0));
    if (!request) return Failed();
    if (!HttpSendRequestA(request.Get(), nullptr, 0, nullptr, 0)) return Failed();

    HttpReply reply;
    reply.received = true;
    DWORD size = sizeof reply.status;
    HttpQueryInfoA(request.Get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &reply.status, &size, nullptr);
    char piece[8192];
    for (;;) {
        DWORD read = 0;
        if (!InternetReadFile(request.Get(), piece, sizeof piece, &read)) {
            reply.error = GetLastError();  // cut off: the body is not whole
            break;
        }
        if (read == 0) {
            reply.complete = true;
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
