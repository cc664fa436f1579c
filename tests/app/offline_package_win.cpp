// winsock2 must come before anything that brings windows.h.
#include <winsock2.h>

#include "offline_package_win.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// A loopback port nobody listens on: bound once, then let go.
unsigned short ClosedPort() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // The port stays 0 here, so bind lets the system pick a free one; getsockname must read it
    // back before the socket is closed.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    closesocket(s);
    return ntohs(address.sin_port);
}

}  // namespace

std::string OpenOfflinePackage(const char* path, CClientConfig& config) {
    std::ifstream in(path, std::ios::binary);
    auto bytes = std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                        std::istreambuf_iterator<char>());
    const size_t size = bytes->size();
    // Points at the bytes but shares ownership of the vector, so the package stays in memory as
    // long as a copy of this pointer lives.
    std::shared_ptr<const uint8_t> shared(bytes, bytes->data());
    // A file that cannot be opened reads as zero bytes and ends here, before the archive is tried.
    if (!size || !config.OpenArchiveBytes(shared, size) || !config.LoadIni("config/cg.txt") || !config.ReadSettings())
        return {};
    std::string nowhere = "http://127.0.0.1:" + std::to_string(ClosedPort());
    std::snprintf(config.Settings().urlplatform, sizeof config.Settings().urlplatform, "%s/api/user?sid=",
                  nowhere.c_str());
    return nowhere;
}
