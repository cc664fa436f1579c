#include "launcher/launcher_rules.h"

#include <algorithm>

#include "game/script_commands.h"

namespace {
constexpr unsigned kEnter = 0x0D, kEscape = 0x1B, kF1 = 0x70, kF12 = 0x7B;
}

bool ReachesGamePage(const std::wstring& url, const std::wstring& gameHeader) {
    return url.find(gameHeader) != std::wstring::npos;
}

std::vector<std::wstring> NavigatedAddressForms(const std::wstring& url) {
    std::vector<std::wstring> forms = {url};
    auto lower = [](std::wstring text) {
        for (wchar_t& c : text)
            if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');
        return text;
    };
    const size_t schemeEnd = url.find(L"://");
    if (schemeEnd == std::wstring::npos) return forms;
    const std::wstring scheme = lower(url.substr(0, schemeEnd));
    if (scheme != L"http" && scheme != L"https") return forms;
    const size_t authorityStart = schemeEnd + 3;
    const size_t authorityEnd = std::min(url.find_first_of(L"/?#", authorityStart), url.size());
    std::wstring authority = url.substr(authorityStart, authorityEnd - authorityStart);
    // The user part keeps its letters; the host and port follow the last "@".
    const size_t at = authority.rfind(L'@');
    const size_t hostStart = at == std::wstring::npos ? 0 : at + 1;
    std::wstring host = lower(authority.substr(hostStart));
    const std::wstring ownPort = scheme == L"http" ? L":80" : L":443";
    if (host.size() > ownPort.size() && host.compare(host.size() - ownPort.size(), ownPort.size(), ownPort) == 0)
        host.resize(host.size() - ownPort.size());
    authority = authority.substr(0, hostStart) + host;
    std::wstring rest = url.substr(authorityEnd);
    if (rest.empty() || rest[0] != L'/') rest.insert(0, L"/");
    std::wstring canonical = scheme + L"://" + authority + rest;
    if (canonical != url) forms.push_back(canonical);
    return forms;
}

bool CatchIsVouchedFor(bool launchersOwnNavigation, const std::vector<std::wstring>& locationsUpToTop,
                       const ExternalTrust& trust) {
    if (launchersOwnNavigation) return true;
    return !locationsUpToTop.empty() &&
           std::all_of(locationsUpToTop.begin(), locationsUpToTop.end(),
                       [&](const std::wstring& location) { return trust.Allows(location); });
}

bool LauncherButtonOpensLink(const LinkItem& link, const std::vector<std::string>& linkSchemes) {
    if (link.type != LinkItem::kUrlButton) return false;
    return IsAcceptableServiceLink(link.url, ServiceLinkSchemes({}, linkSchemes));
}

ScreenRect LinkButtonRect(const LinkItem& link, int pictureWidth, int pictureHeight) {
    return {link.x, link.y, link.x + pictureWidth, link.y + pictureHeight};
}

ScreenRect LinkWebAreaRect(const LinkItem& link) {
    return {link.x, link.y, link.x + link.width, link.y + link.height};
}

bool RevealsLoginPage(const std::string& url) {
    // Either text counts anywhere in the address, not just at its start; an empty address passes.
    return url.find("about:blank") == std::string::npos && url.find("javascript") == std::string::npos;
}

LauncherKey ClassifyTranslucentKey(unsigned virtualKey, bool controlHeld, bool shiftHeld) {
    // Tested before the modifiers, so Ctrl+Enter still goes to the page instead of being
    // swallowed.
    if (virtualKey == kEnter || virtualKey == kEscape) return LauncherKey::kToPage;
    if (virtualKey >= kF1 && virtualKey <= kF12) return LauncherKey::kSwallow;
    if (controlHeld || shiftHeld) return LauncherKey::kSwallow;
    return LauncherKey::kDefault;
}

LauncherKey ClassifyControlKey(unsigned virtualKey) {
    return virtualKey == kEnter || virtualKey == kEscape ? LauncherKey::kToPage : LauncherKey::kDefault;
}
