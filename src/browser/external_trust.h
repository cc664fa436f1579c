#pragma once
// Which documents may reach window.external: only those from a host the
// owner itself navigated to, and those of the platform's login host and
// its subdomains. A third-party frame, or a page that went elsewhere, gets
// no external object.
#include <set>
#include <string>

// The host of an address, lower case, without user, password or port;
// empty when the address has none (about:blank, javascript:, a bare path).
std::string HostOfUrl(const std::string& url);

class ExternalTrust {
public:
    explicit ExternalTrust(std::string loginHost);
    // The owner navigates to `url`: documents from its host may call out.
    void TrustHostOf(const std::string& url);
    bool Allows(const std::string& documentUrl) const;

private:
    std::string loginHost_;
    std::set<std::string> hosts_;
};
