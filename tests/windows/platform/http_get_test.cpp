// HTTP GET over WinINet against a server of the test.
// The server brings winsock2.h, which must come before <windows.h>.
#include "loopback_server.h"
#include "platform/http_get_win.h"

#include <gtest/gtest.h>


namespace {

TEST(HttpGet, ReadsStatusAndBody) {
    std::string body(20000, 'v');  // more than one piece
    body.replace(0, 6, "2.0.17");
    LoopbackServer server(200, body);
    HttpReply reply = HttpGet("127.0.0.1", server.Port(), "/version.txt");
    ASSERT_TRUE(reply.received);
    EXPECT_TRUE(reply.complete);
    EXPECT_EQ(reply.status, 200u);
    EXPECT_EQ(reply.body, body);
    ASSERT_EQ(server.RequestLines().size(), 1u);
    EXPECT_EQ(server.RequestLines()[0], "GET /version.txt HTTP/1.1");
}

TEST(HttpGet, HandsOutPiecesAndStopsWhenAsked) {
    LoopbackServer server(200, std::string(50000, 'x'));
    size_t total = 0;
    int pieces = 0;
    HttpReply reply = HttpGet("127.0.0.1", server.Port(), "/exe", [&](const char*, size_t size) {
        total += size;
        return ++pieces < 2;
    });
    EXPECT_TRUE(reply.received);
    EXPECT_FALSE(reply.complete) << "stopped before the end";
    EXPECT_TRUE(reply.body.empty());
    EXPECT_EQ(pieces, 2);
    EXPECT_LT(total, 50000u);
}

TEST(HttpGet, ReportsAnErrorStatus) {
    LoopbackServer server(404, "missing");
    HttpReply reply = HttpGet("127.0.0.1", server.Port(), "/nothing");
    EXPECT_TRUE(reply.received);
    EXPECT_EQ(reply.status, 404u);
}

TEST(HttpGet, AClosedPortFailsAtOnce) {
    unsigned short port;
    {
        LoopbackServer server(200, "");
        port = server.Port();
    }
    HttpReply reply = HttpGet("127.0.0.1", port, "/");
    EXPECT_FALSE(reply.received);
    EXPECT_NE(reply.error, 0u);
}

}  // namespace
