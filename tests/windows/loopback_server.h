#pragma once
// A tiny HTTP server on 127.0.0.1 for the tests: answers each request by
// its path (or every request alike), and records what it saw.
#include <winsock2.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct LoopbackReply {
    int status = 200;
    std::string body;
    bool cutShort = false;  // announce the whole length, send half the body, close
    bool stall = false;     // announce the whole length, send half the body, then wait until the server ends
    // Misbehaving servers:
    bool resetMidBody = false;       // announce the whole length, send half the body, then reset the connection
    bool silent = false;             // take the request, answer nothing until the server ends
    bool closeAtOnce = false;        // take the request, close without a word
    size_t repeatTo = 0;             // the body repeated to this many bytes (announced), sent in pieces
    std::string location = {};       // a Location header (for redirects)
    DWORD trickleMs = 0;             // the body one byte at a time, this long apart
    HANDLE holdUntil = nullptr;      // an event: the answer waits until it is set (or the server ends)
};

class LoopbackServer {
public:
    // Every request gets the same answer.
    LoopbackServer(int status, std::string body);
    // Answers by the request's path and query ("/v.txt?x=1"); an unknown
    // one gets 404. Port 0 takes any free port.
    explicit LoopbackServer(std::map<std::string, LoopbackReply> routes, unsigned short port = 0);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool Listening() const { return listener_ != INVALID_SOCKET && port_ != 0; }
    unsigned short Port() const { return port_; }
    std::string Address(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int Requests() const { return requests_; }
    // The first line of each request, as sent ("GET /path HTTP/1.1").
    std::vector<std::string> RequestLines();
    // The paths (with query) of the requests, in order.
    std::vector<std::string> RequestPaths();
    void SetRoute(const std::string& path, LoopbackReply reply);
    // For a server made to answer every request alike: the answer.
    void SetEveryReply(LoopbackReply reply);

private:
    void Listen(unsigned short port);
    void Serve();
    void Answer(SOCKET client, const LoopbackReply& answer);
    LoopbackReply ReplyFor(const std::string& path);
    SOCKET listener_ = INVALID_SOCKET;
    unsigned short port_ = 0;
    bool everyPath_ = false;
    LoopbackReply fixed_;
    std::map<std::string, LoopbackReply> routes_;
    std::atomic<int> requests_{0};
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<std::string> lines_;
    std::thread thread_;
};
