#include "loopback_server.h"

#include <ws2tcpip.h>

LoopbackServer::LoopbackServer(int status, std::string body) : status_(status), body_(std::move(body)) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    listen(listener_, 8);
    thread_ = std::thread([this] { Serve(); });
}

LoopbackServer::~LoopbackServer() {
    stopping_ = true;
    closesocket(listener_);
    thread_.join();
    WSACleanup();
}

std::vector<std::string> LoopbackServer::RequestLines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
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
            {
                std::lock_guard<std::mutex> lock(mutex_);
                lines_.push_back(request.substr(0, request.find("\r\n")));
            }
            ++requests_;
            std::string reply = "HTTP/1.0 " + std::to_string(status_) + " Status\r\nContent-Type: text/html\r\n" +
                                "Content-Length: " + std::to_string(body_.size()) + "\r\n\r\n" + body_;
            send(client, reply.data(), int(reply.size()), 0);
        }
        shutdown(client, SD_BOTH);
        closesocket(client);
    }
}
