// HTTP GET over WinINet against a server of the test.
// The server brings winsock2.h, which must come before <windows.h>.
#include "loopback_server.h"
#include "platform/http_get_win.h"

#include <gtest/gtest.h>

#include <wininet.h>

#include <string>


namespace {

std::string Address(const LoopbackServer& server, const char* path) {
    return "http://127.0.0.1:" + std::to_string(server.Port()) + path;
}

TEST(HttpGetUrl, ReadsStatusAndBody) {
    std::string body(20000, 'v');  // more than one piece
    // Six characters replace six, so the body stays 20000 bytes long and begins with a
    // recognisable text.
    body.replace(0, 6, "2.0.17");
    LoopbackServer server(200, body);
    HttpReply reply = HttpGetUrl(Address(server, "/version.txt"));
    ASSERT_TRUE(reply.received);
    EXPECT_TRUE(reply.complete);
    EXPECT_EQ(reply.status, 200u);
    EXPECT_EQ(reply.body, body);
    ASSERT_EQ(server.RequestLines().size(), 1u);
    EXPECT_EQ(server.RequestLines()[0], "GET /version.txt HTTP/1.1");
}

// With a callback the pieces go to it and reply.body stays empty. The callback returns true for
// piece 1 (1 < 2) and false for piece 2, which ends the transfer with the reply received but not
// complete.
TEST(HttpGetUrl, HandsOutPiecesAndStopsWhenAsked) {
    LoopbackServer server(200, std::string(50000, 'x'));
    size_t total = 0;
    int pieces = 0;
    HttpReply reply = HttpGetUrl(Address(server, "/exe"), {}, [&](const char*, size_t size) {
        total += size;
        return ++pieces < 2;
    });
    EXPECT_TRUE(reply.received);
    EXPECT_FALSE(reply.complete) << "stopped before the end";
    EXPECT_TRUE(reply.body.empty());
    EXPECT_EQ(pieces, 2);
    EXPECT_LT(total, 50000u);
}

TEST(HttpGetUrl, ReportsAnErrorStatus) {
    LoopbackServer server(404, "missing");
    HttpReply reply = HttpGetUrl(Address(server, "/nothing"));
    EXPECT_TRUE(reply.received);
    EXPECT_EQ(reply.status, 404u);
}

TEST(HttpGetUrl, AClosedPortFailsAtOnce) {
    // Outlives the server: the block's end destroys it, leaving a port number where nothing
    // listens any more.
    unsigned short port;
    {
        LoopbackServer server(200, "");
        port = server.Port();
    }
    HttpReply reply = HttpGetUrl("http://127.0.0.1:" + std::to_string(port) + "/");
    EXPECT_FALSE(reply.received);
    EXPECT_NE(reply.error, 0u);
}

TEST(HttpGetUrl, CutsABodyLongerThanTheLimit) {
    LoopbackServer server(200, std::string(100000, 'x'));
    HttpOptions options;
    // A fifth of what the server sends, so the reply must come back cut: received, not complete,
    // and no longer than the limit.
    options.maxBody = 20000;
    HttpReply reply = HttpGetUrl(Address(server, "/big"), options);
    EXPECT_TRUE(reply.received);
    EXPECT_FALSE(reply.complete);
    EXPECT_LE(reply.body.size(), 20000u);
}

TEST(HttpGetUrl, ATrickledBodyEndsAtTheDeadline) {
    LoopbackReply trickle{200, std::string(100, 'x')};
    trickle.trickleMs = 200;  // 20 s for the whole body, each byte well within the time-outs
    LoopbackServer server(200, "");
    server.SetEveryReply(trickle);
    HttpOptions options;
    // Longer than the 200 ms between two bytes, so only the deadline can end this transfer. In
    // 1000 ms about five of the 100 bytes arrive.
    options.timeoutMs = 5000;
    options.deadlineMs = 1000;
    HttpReply reply = HttpGetUrl(Address(server, "/slow"), options);
    EXPECT_TRUE(reply.received);
    EXPECT_FALSE(reply.complete) << "ended by the deadline, not by the whole body";
    EXPECT_EQ(reply.error, DWORD(ERROR_INTERNET_TIMEOUT));
    EXPECT_LT(reply.body.size(), 100u);
}

// The part from "#" on is for the client alone and must not appear in the request line; the query
// is sent unchanged.
TEST(HttpGetUrl, AsksForPathAndQueryWithoutTheFragment) {
    LoopbackServer server(200, "{}");
    HttpGetUrl(Address(server, "/api/?platform=p&gkey=g&skey=s7&type=1#top"));
    ASSERT_EQ(server.RequestLines().size(), 1u);
    EXPECT_EQ(server.RequestLines()[0], "GET /api/?platform=p&gkey=g&skey=s7&type=1 HTTP/1.1");
}

TEST(HttpGetUrl, AServerThatNeverAnswersEndsAfterTheTimeOut) {
    // Connections wait in the listening socket's backlog and are never answered.
    WSADATA sockets;
    // No LoopbackServer is made here, so the test starts Winsock itself, and ends it below.
    WSAStartup(MAKEWORD(2, 2), &sockets);
    SOCKET silent = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero, which lets the system pick a free one; getsockname then reads back
    // which one it was.
    bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
    // There is no accept. The system completes the connection by itself, so the client connects,
    // sends its request and then waits for an answer until the time-out of 1000 ms.
    listen(silent, 4);
    HttpOptions options;
    options.timeoutMs = 1000;
    DWORD start = GetTickCount();
    HttpReply reply = HttpGetUrl("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/", options);
    // Unsigned subtraction gives the right span even if the tick count wraps between the two
    // readings.
    DWORD elapsed = GetTickCount() - start;
    closesocket(silent);
    WSACleanup();
    EXPECT_FALSE(reply.received);
    EXPECT_NE(reply.error, 0u);
    EXPECT_LT(elapsed, 10000u) << "WinINet's own time-outs are minutes";
}

// Another scheme, a bare file path and an empty address all end in the same error, with nothing
// received. No server is needed, as none of them should lead to a request.
TEST(HttpGetUrl, RefusesAddressesThatAreNotWebAddresses) {
    for (const char* url : {"file:///C:/windows/win.ini", "ftp://127.0.0.1/x", "C:\\x.exe", ""}) {
        HttpReply reply = HttpGetUrl(url);
        EXPECT_FALSE(reply.received) << url;
        EXPECT_EQ(reply.error, DWORD(ERROR_INTERNET_UNRECOGNIZED_SCHEME)) << url;
    }
}

}  // namespace
