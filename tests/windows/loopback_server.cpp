/*
 * Serves canned HTTP replies on the loopback address from one background thread, so a test can
 * choose what a client receives and see what it asked for. Both constructors store their replies
 * and then call Listen, which binds the socket and starts Serve. Serve takes one connection at a
 * time, records the request line, looks up the reply and lets Answer send it. The test's thread
 * shares the recorded lines and the replies with that thread under mutex_, and stopping_ ends its
 * waits.
 */
#include "loopback_server.h"

#include <ws2tcpip.h>

#include <algorithm>

LoopbackServer::LoopbackServer(int status, std::string body) : everyPath_(true) {
    // Set before Listen, whose thread may read the reply at once.
    fixed_.status = status;
    fixed_.body = std::move(body);
    Listen(0);
}

LoopbackServer::LoopbackServer(std::map<std::string, LoopbackReply> routes, unsigned short port)
    : routes_(std::move(routes)) {
    Listen(port);
}

void LoopbackServer::Listen(unsigned short port) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    // When the port can't be bound no thread starts, and INVALID_SOCKET tells the destructor there
    // is nothing to close.
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        closesocket(listener_);
        listener_ = INVALID_SOCKET;
        return;
    }
    int length = sizeof address;
    // Port 0 lets the system pick a free port, so the real number has to be read back.
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    listen(listener_, 8);
    thread_ = std::thread([this] { Serve(); });
}

LoopbackServer::~LoopbackServer() {
    // The flag goes first, then closing the listener wakes a blocked accept; WSACleanup waits
    // until the thread has finished with its sockets.
    stopping_ = true;
    if (listener_ != INVALID_SOCKET) closesocket(listener_);
    if (thread_.joinable()) thread_.join();
    WSACleanup();
}

std::vector<std::string> LoopbackServer::RequestLines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

std::vector<std::string> LoopbackServer::RequestPaths() {
    std::vector<std::string> paths;
    for (const std::string& line : RequestLines()) {
        // The path lies between the first and last space: "GET /a?b=1 HTTP/1.1" gives "/a?b=1",
        // query included.
        size_t start = line.find(' ') + 1;
        paths.push_back(line.substr(start, line.rfind(' ') - start));
    }
    return paths;
}

void LoopbackServer::SetRoute(const std::string& path, LoopbackReply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path] = std::move(reply);
}

void LoopbackServer::SetEveryReply(LoopbackReply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    fixed_ = std::move(reply);
}

// Returns a copy, so the lock is not held during a slow send. Routes match the whole path with its
// query; others get 404.
LoopbackReply LoopbackServer::ReplyFor(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (everyPath_) return fixed_;
    auto route = routes_.find(path);
    if (route != routes_.end()) return route->second;
    return LoopbackReply{404, "not found", false};
}

void LoopbackServer::Answer(SOCKET client, const LoopbackReply& answer) {
    // The header announces the full length even when only half is sent: body "abc" with repeatTo
    // 10 and cutShort announces 10 and sends "abcab".
    size_t length = answer.repeatTo ? answer.repeatTo : answer.body.size();
    bool half = answer.cutShort || answer.stall || answer.resetMidBody;
    size_t sending = half ? length / 2 : length;
    std::string head = "HTTP/1.0 " + std::to_string(answer.status) +
                       " Status\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(length) + "\r\n";
    if (!answer.location.empty()) head += "Location: " + answer.location + "\r\n";
    head += "\r\n";
    if (send(client, head.data(), int(head.size()), 0) <= 0) return;
    // The body in pieces, so a huge one is never held whole.
    std::string piece = answer.body;
    if (piece.empty()) piece = " ";
    while (piece.size() < 65536 && answer.repeatTo) piece += answer.body.empty() ? " " : answer.body;
    for (size_t sent = 0; answer.trickleMs && sent < sending && !stopping_; ++sent) {
        if (send(client, piece.data() + sent % piece.size(), 1, 0) <= 0) return;
        Sleep(answer.trickleMs);
    }
    // After a trickle this starts at the end and sends nothing. send may take fewer bytes than
    // offered, so the offset follows what was taken.
    for (size_t sent = answer.trickleMs ? sending : 0; sent < sending && !stopping_;) {
        size_t offset = sent % piece.size();
        int count = int(std::min(piece.size() - offset, sending - sent));
        int done = send(client, piece.data() + offset, count, 0);
        if (done <= 0) return;  // the client gave up
        sent += size_t(done);
    }
}

void LoopbackServer::Serve() {
    while (!stopping_) {
        SOCKET client = accept(listener_, nullptr, nullptr);
        if (client == INVALID_SOCKET) return;
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            int got = recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            request.append(buffer, size_t(got));
        }
        if (!request.empty()) {
            std::string line = request.substr(0, request.find("\r\n"));
            {
                std::lock_guard<std::mutex> lock(mutex_);
                lines_.push_back(line);
            }
            // Counted after the line is stored, so whoever sees the count rise finds the line.
            ++requests_;
            size_t start = line.find(' ') + 1;
            LoopbackReply answer = ReplyFor(line.substr(start, line.rfind(' ') - start));
            if (answer.closeAtOnce) {
                closesocket(client);
                continue;
            }
            // Waits in 50 ms slices so that stopping_ can end the hold.
            while (answer.holdUntil && !stopping_ && WaitForSingleObject(answer.holdUntil, 50) == WAIT_TIMEOUT) {
            }
            bool wait = answer.stall || answer.silent;
            if (!answer.silent) Answer(client, answer);
            // Keeps the connection open, half answered or unanswered, for up to 30 seconds.
            for (int waited = 0; wait && !stopping_ && waited < 30000; waited += 50) Sleep(50);
            if (answer.resetMidBody) {
                // No orderly close: linger 0 makes closing send a reset.
                linger reset{1, 0};
                setsockopt(client, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&reset), sizeof reset);
                closesocket(client);
                // Skips the shutdown below, which would close in order.
                continue;
            }
        }
        shutdown(client, SD_BOTH);
        closesocket(client);
    }
}
