#pragma once
// Which documents may reach window.external: only those from a host the
// owner itself navigated to, those of the platform's login host and its
// subdomains, and those of the hosts the deployer names (trustedHosts) and
// their subdomains. A third-party frame, or a page that went elsewhere,
// gets no external object.
#include <set>
#include <string>

// The host of an address, lower case, without user, password or port;
// empty when the address has none (about:blank, javascript:, a bare path).
std::string HostOfUrl(const std::string& url);

// A DNS host name: dot-separated labels of letters, digits and hyphens,
// none empty, none starting or ending with a hyphen, at most 253 bytes.
bool IsHostName(const std::string& text);

class ExternalTrust {
public:
    explicit ExternalTrust(std::string loginHost);
    // The owner navigates to `url`: documents from its host may call out.
    void TrustHostOf(const std::string& url);
    // Documents from `host` and its subdomains may call out; a text that
    // is not a host name is ignored.
    void TrustDomain(const std::string& host);
    bool Allows(const std::string& documentUrl) const;

private:
    std::set<std::string> hosts_;    // exactly these hosts
    std::set<std::string> domains_;  // these hosts and their subdomains
};
