/*
 * Decides which documents may reach window.external by comparing the host in their address with
 * two sets: hosts matched exactly, and domains that also cover their subdomains. The Trust methods
 * fill the sets and Allows reads them; both get hosts through HostOfUrl, so both sides are lower
 * case and free of user, port and a closing dot. UTF-16 addresses are first cut to an ASCII scheme
 * and authority by AsciiOrigin and then take the narrow path. DeploymentTrust builds the starting
 * object from the configuration.
 */
#include "browser/external_trust.h"

#include <algorithm>
#include <cctype>

#include "config/client_config.h"

namespace {
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsSchemeCharacter(char c) {
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// `host` is `domain` or one of its subdomains.
bool IsWithin(const std::string& host, const std::string& domain) {
    if (host == domain) return true;
    // The character before the matching tail must be a dot. With the domain "game.localhost",
    // "a.game.localhost" has one at index 1 and passes; "mygame.localhost" has a "y" there and
    // fails.
    return host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
           host[host.size() - domain.size() - 1] == '.';
}

bool IsLabel(const std::string& label) {
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    return std::all_of(label.begin(), label.end(),
                       [](unsigned char c) { return c < 0x80 && (std::isalnum(c) || c == '-'); });
}
}  // namespace

bool IsHostName(const std::string& text) {
    if (text.empty() || text.size() > 253) return false;
    size_t start = 0;
    // Each round checks one label. Text after the last dot is a label as well, so "a." fails on
    // its empty end and "a..b" on its middle.
    for (;;) {
        size_t dot = text.find('.', start);
        if (!IsLabel(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start))) return false;
        if (dot == std::string::npos) return true;
        start = dot + 1;
    }
}

std::string SchemeOfUrl(const std::string& url) {
    // A colon at index 1 follows a single letter, as in "C:\x", and gives no scheme.
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon < 2 || !IsAsciiLetter(url[0])) return {};
    if (!std::all_of(url.begin(), url.begin() + long(colon), IsSchemeCharacter)) return {};
    return Lower(url.substr(0, colon));
}

std::string HostOfUrl(const std::string& url) {
    size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos || schemeEnd == 0 ||
        !std::all_of(url.begin(), url.begin() + long(schemeEnd), IsSchemeCharacter))
        return {};
    size_t start = schemeEnd + 3;
    // Browsers end the authority at a backslash too.
    size_t end = url.find_first_of("/?#\\", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    std::string host;
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        if (close == std::string::npos) return {};
        // An IPv6 address keeps its brackets, since its own colons would otherwise be taken for
        // the start of a port.
        host = authority.substr(0, close + 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    // "host." and "host" name the same machine, so one closing dot goes and both spellings match
    // the same entry.
    if (!host.empty() && host.back() == '.') host.pop_back();
    return Lower(host);
}

std::optional<std::string> AsciiOrigin(const std::wstring& url) {
    size_t schemeEnd = url.find(L"://");
    size_t start = schemeEnd == std::wstring::npos ? 0 : schemeEnd + 3;
    std::string origin;
    for (size_t i = 0; i < url.size(); ++i) {
        wchar_t c = url[i];
        // The end of the authority is tested before the character range, so a path may hold any
        // script without spoiling the origin. Without "://" the scan can stop from the first
        // character on.
        if (i >= start && (c == L'/' || c == L'?' || c == L'#' || c == L'\\')) break;
        // A zero is refused too, as it could cut the host short wherever the text is later read as
        // a C string.
        if (c == 0 || c >= 0x80) return std::nullopt;
        origin += char(c);
    }
    return origin;
}

bool HostAndPathContain(const std::wstring& url, const std::wstring& text) {
    // Without "?" or "#" the find gives npos and substr keeps the whole address.
    return url.substr(0, url.find_first_of(L"?#")).find(text) != std::wstring::npos;
}

// The login host (the deployment's loginHost, the build's setting by
// default) is taken whole, even as a single label ("localhost" on a test
// platform): unlike a trustedHosts entry it names the platform itself.
ExternalTrust::ExternalTrust(const std::string& loginHost) {
    std::string domain = Lower(loginHost);
    if (IsHostName(domain)) domains_.insert(domain);
}

void ExternalTrust::TrustHostOf(const std::string& url) {
    std::string host = HostOfUrl(url);
    // A host written in another script is no name a browser sends.
    bool ascii = std::all_of(host.begin(), host.end(), [](unsigned char c) { return c < 0x80; });
    if (!host.empty() && ascii) hosts_.insert(host);
}

void ExternalTrust::TrustHostOf(const std::wstring& url) {
    if (std::optional<std::string> origin = AsciiOrigin(url)) TrustHostOf(*origin);
}

void ExternalTrust::TrustDomain(const std::string& host) {
    std::string domain = Lower(host);
    // Unlike the constructor, this asks for a dot, which keeps out single labels such as "com".
    if (IsHostName(domain) && domain.find('.') != std::string::npos) domains_.insert(domain);
}

bool ExternalTrust::Allows(const std::string& documentUrl) const {
    // A file:// document of a trusted host is a network share, not the
    // platform's web site.
    std::string scheme = SchemeOfUrl(documentUrl);
    if (scheme != "http" && scheme != "https") return false;
    std::string host = HostOfUrl(documentUrl);
    if (host.empty()) return false;
    // The exact hosts come first; the domains then need a scan, because a subdomain cannot be
    // looked up by its own name.
    if (hosts_.count(host)) return true;
    return std::any_of(domains_.begin(), domains_.end(),
                       [&](const std::string& domain) { return IsWithin(host, domain); });
}

bool ExternalTrust::Allows(const std::wstring& documentUrl) const {
    std::optional<std::string> origin = AsciiOrigin(documentUrl);
    return origin && Allows(*origin);
}

ExternalTrust DeploymentTrust(const CClientConfig& config, const std::string& loginHost) {
    ExternalTrust trust(loginHost);
    const GlobalSettings& settings = config.Settings();
    for (const std::string& host : settings.trustedHosts) trust.TrustDomain(host);
    // Only links of the web area type add their host; the addresses of other link types grant
    // nothing.
    for (const LinkItem& link : config.Links())
        if (link.type == LinkItem::kWebArea) trust.TrustHostOf(link.url);
    trust.TrustHostOf(settings.firstUrl);
    for (const ServerItem& server : config.Servers()) trust.TrustHostOf(server.url);
    trust.TrustHostOf(settings.logoutUrl);
    return trust;
}
