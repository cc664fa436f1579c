#include "browser/external_trust.h"

#include <algorithm>
#include <cctype>

namespace {
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool IsSchemeCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}
}  // namespace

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
        host = authority.substr(0, close + 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    if (!host.empty() && host.back() == '.') host.pop_back();
    return Lower(host);
}

ExternalTrust::ExternalTrust(std::string loginHost) : loginHost_(Lower(std::move(loginHost))) {}

void ExternalTrust::TrustHostOf(const std::string& url) {
    std::string host = HostOfUrl(url);
    if (!host.empty()) hosts_.insert(host);
}

bool ExternalTrust::Allows(const std::string& documentUrl) const {
    std::string host = HostOfUrl(documentUrl);
    if (host.empty()) return false;
    if (hosts_.count(host)) return true;
    if (loginHost_.empty()) return false;
    if (host == loginHost_) return true;
    return host.size() > loginHost_.size() &&
           host.compare(host.size() - loginHost_.size(), loginHost_.size(), loginHost_) == 0 &&
           host[host.size() - loginHost_.size() - 1] == '.';
}
