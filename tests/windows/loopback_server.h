#pragma once
// A tiny HTTP server on 127.0.0.1 for the tests: answers every request
// with a fixed status and body, and counts what it saw.
#include <winsock2.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackServer {
public:
    LoopbackServer(int status, std::string body);
    ~LoopbackServer();
    unsigned short Port() const { return port_; }
    int Requests() const { return requests_; }
    std::vector<std::string> RequestLines();

private:
    void Serve();
    SOCKET listener_ = INVALID_SOCKET;
    unsigned short port_ = 0;
    int status_;
    std::string body_;
    std::atomic<int> requests_{0};
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<std::string> lines_;
    std::thread thread_;
};
