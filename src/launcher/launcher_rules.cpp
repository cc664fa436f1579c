#include "launcher/launcher_rules.h"

#include <algorithm>

#include "game/script_commands.h"

namespace {
constexpr unsigned kEnter = 0x0D, kEscape = 0x1B, kF1 = 0x70, kF12 = 0x7B;
}

bool ReachesGamePage(const std::wstring& url, const std::wstring& gameHeader) {
    return url.find(gameHeader) != std::wstring::npos;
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
    return url.find("about:blank") == std::string::npos && url.find("javascript") == std::string::npos;
}

LauncherKey ClassifyTranslucentKey(unsigned virtualKey, bool controlHeld, bool shiftHeld) {
    if (virtualKey == kEnter || virtualKey == kEscape) return LauncherKey::kToPage;
    if (virtualKey >= kF1 && virtualKey <= kF12) return LauncherKey::kSwallow;
    if (controlHeld || shiftHeld) return LauncherKey::kSwallow;
    return LauncherKey::kDefault;
}

LauncherKey ClassifyControlKey(unsigned virtualKey) {
    return virtualKey == kEnter || virtualKey == kEscape ? LauncherKey::kToPage : LauncherKey::kDefault;
}
