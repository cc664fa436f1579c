// The trust rule of window.external over arbitrary text: the input's
// lines are a trustedHosts setting, an address the owner opens and the
// address of a document that asks for the external object.
#include <cstdint>
#include <sstream>
#include <string>

#include "browser/external_trust.h"
#include "config/client_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    std::string hosts, opened, document;
    std::getline(lines, hosts);
    std::getline(lines, opened);
    std::getline(lines, document);

    ExternalTrust trust("game.localhost");
    for (const std::string& host : SplitHostList(hosts.c_str())) trust.TrustDomain(host);
    trust.TrustHostOf(opened);
    std::string host = HostOfUrl(document);
    // A document without a host is never trusted; hosts come back in lower case.
    if (trust.Allows(document) && host.empty()) __builtin_trap();
    for (char c : host)
        if (c >= 'A' && c <= 'Z') __builtin_trap();
    IsHostName(document);
    return 0;
}
