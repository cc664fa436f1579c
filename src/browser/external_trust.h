#pragma once
// Which documents may reach window.external: web documents (http, https)
// from the platform's login host and its subdomains, from the hosts the
// deployer names (trustedHosts) and their subdomains, and from the hosts of
// the deployer's own addresses in the settings. A game address caught by
// the launcher joins them only when a trusted document led there. A
// third-party frame, a page that went elsewhere, a file or a share gets no
// external object.
#include <optional>
#include <set>
#include <string>

class CClientConfig;

// The host of an address, lower case, without user, password or port;
// empty when the address has none (about:blank, javascript:, a bare path).
std::string HostOfUrl(const std::string& url);

// The scheme of an address, lower case, without its ":"; empty when the
// text starts with none (a letter, then letters, digits, "+", "-" or ".").
// One letter before the colon is a drive ("C:\..."), not a scheme.
std::string SchemeOfUrl(const std::string& url);

// A DNS host name: dot-separated labels of letters, digits and hyphens,
// none empty, none starting or ending with a hyphen, at most 253 bytes.
bool IsHostName(const std::string& text);

// The scheme and authority of an address (everything before its path,
// query or fragment) as ASCII bytes; nothing when a character of them is
// not ASCII.
std::optional<std::string> AsciiOrigin(const std::wstring& url);

// Whether `text` lies in the address before its query and fragment (in
// its scheme, host and path): a marker in "?r=..." or "#..." is anybody's.
bool HostAndPathContain(const std::wstring& url, const std::wstring& text);

class ExternalTrust {
public:
    // No document may call out.
    ExternalTrust() = default;
    // Documents from `loginHost` and its subdomains may call out.
    explicit ExternalTrust(const std::string& loginHost);
    // Documents from the host of `url` (that host alone) may call out.
    void TrustHostOf(const std::string& url);
    // The same for an address in UTF-16, its host read from that address
    // itself (never from a code page's bytes, where a trail byte can be an
    // "@" or a "/"); one whose scheme, user part or host holds anything but
    // ASCII trusts nothing.
    void TrustHostOf(const std::wstring& url);
    // Documents from `host` and its subdomains may call out. A text that is
    // not a host name is ignored, and so is a single label ("cn", "com"):
    // it would trust a whole top-level domain.
    void TrustDomain(const std::string& host);
    // Only http and https documents, of the hosts above.
    bool Allows(const std::string& documentUrl) const;
    // The same for an address as the browser gives it (UTF-16), decided on
    // that address itself: a scheme, user part or host holding anything but
    // ASCII is never trusted (international names reach a browser as
    // "xn--" names), and no conversion can shorten the host.
    bool Allows(const std::wstring& documentUrl) const;

private:
    std::set<std::string> hosts_;    // exactly these hosts
    std::set<std::string> domains_;  // these hosts and their subdomains
};

// The trust every window of a deployment starts from: the login host's
// domain, the deployer's trustedHosts, and the hosts of the deployer's own
// addresses (the web areas' url, firstUrl, the servers' url, logoutUrl).
ExternalTrust DeploymentTrust(const CClientConfig& config, const std::string& loginHost);
