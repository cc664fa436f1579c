// Checks of the launcher: its background, the pictures of its buttons, and
// whether its elements lie on the picture and make a login possible.
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "check_context.h"
#include "launcher/launcher_rules.h"
#include "settings_encoding.h"
#include "text_codec.h"

namespace {

// Builds the path from the link's 1-based section number and a state letter, so link 3 in state
// "n" gives "config/3_n.png". CheckLauncher passes the same number it puts in the section name,
// which keeps a picture and its [link%d] section paired.
std::string ButtonPicture(int link, const char* state) {
    return "config/" + std::to_string(link) + "_" + state + ".png";
}

// The key that puts an element outside the picture: "x" or "y" (or, for a
// web area, its "width" or "height"); nothing when it lies inside.
const char* KeyOutside(const ScreenRect& r, const Picture& picture, bool sized) {
    // The order decides which key is named when several edges stick out: a bad starting position
    // comes before an overrun on the far side, and horizontal before vertical where both are of
    // the same kind.
    if (r.left < 0 || r.left >= picture.width) return "x";
    if (r.top < 0 || r.top >= picture.height) return "y";
    // Right and bottom are exclusive edges, hence > here but >= above: on a picture 800 wide,
    // right = 800 still lies inside and 801 does not. With sized false the position is named,
    // because a button takes its size from its picture and has no size key to correct.
    if (r.right > picture.width) return sized ? "width" : "x";
    if (r.bottom > picture.height) return sized ? "height" : "y";
    return nullptr;
}

std::string SizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// Reads url[0] without a null test, so callers must pass a terminated string. "_blank" alone is a
// window target, not a page, and counts as no address just like an empty text.
bool HasNoAddress(const char* url) { return !url[0] || std::strcmp(url, "_blank") == 0; }

// The three pictures of a button link, the normal one giving its size.
void CheckButton(CheckContext& check, int number, const LinkItem& link, const Picture* background) {
    const std::string why = "link" + std::to_string(number) + " is a button";
    const Picture* normal = check.Decoded(ButtonPicture(number, "n"), why);
    for (const char* state : {"d", "o"}) {
        const Picture* other = check.Decoded(ButtonPicture(number, state), why);
        if (normal && other && (other->width != normal->width || other->height != normal->height))
            check.Warn(ButtonPicture(number, state),
                       SizeText(other->width, other->height) + ", but " + ButtonPicture(number, "n") + " is " +
                           SizeText(normal->width, normal->height) + ": the button keeps the normal picture's size");
    }
    const std::string section = "link" + std::to_string(number);
    if (normal && background)
        if (const char* key = KeyOutside(LinkButtonRect(link, normal->width, normal->height), *background, false))
            check.Warn(Where(section, key), "the button does not lie inside config/main1.png (" +
                                                SizeText(background->width, background->height) +
                                                "): part of it is never seen");
    if (link.type == LinkItem::kUrlButton && HasNoAddress(link.url))
        check.Warn(Where(section, "url"), "no address: the link button opens nothing");
    else if (link.type == LinkItem::kUrlButton &&
             !LauncherButtonOpensLink(link, check.config.Settings().linkSchemes))
        check.Warn(Where(section, "url"),
                   "the link button opens only http, https or a scheme listed in linkSchemes: it opens nothing");
}

// Unlike a button, a web area carries its own size in the settings. A size that leaves no room is
// an error, while a bad position or a lacking address only gives a warning.
void CheckWebArea(CheckContext& check, int number, const LinkItem& link, const Picture* background) {
    const std::string section = "link" + std::to_string(number);
    if (link.width < 1 || link.height < 1) {
        // Width is named first when both are below 1, so 0x0 is reported under "width" and 300x0
        // under "height".
        check.Error(Where(section, link.width < 1 ? "width" : "height"),
                    "the web area is " + SizeText(link.width, link.height) +
                        ": the login page would have no room (set width and height)");
        // An area without extent has no meaningful place on the background, so the remaining
        // checks wait until it has a size.
        return;
    }
    // Passing true makes an overrun count against the size: an area reaching from 100 to 850 on a
    // background 800 wide is reported under "width", not "x".
    if (background)
        if (const char* key = KeyOutside(LinkWebAreaRect(link), *background, true))
            check.Warn(Where(section, key), "the web area does not lie inside config/main1.png (" +
                                                SizeText(background->width, background->height) + ")");
    if (HasNoAddress(link.url))
        check.Warn(Where(section, "url"), "no address: the web area shows no login page (unless one is given on "
                                          "the command line)");
}

// A settings text as the launcher hands it to the browser: its GBK
// characters in UTF-16 (bytes that are no character one unit each).
std::wstring Wide(const std::string& gbk) {
    std::wstring wide;
    if (std::optional<std::u16string> text = DecodeText(gbk, TextEncoding::kGbk))
        for (char16_t unit : *text) wide.push_back(wchar_t(unit));
    else
        for (unsigned char byte : gbk) wide.push_back(wchar_t(byte));
    return wide;
}

// Whether a navigation to `url` ends the login, as the launcher decides on
// the address the browser gives it; nothing when it does not. The form that
// does is told for the message ("" for the form as written).
std::optional<std::string> GamePageForm(const std::string& url, const std::wstring& header) {
    const std::vector<std::wstring> forms = NavigatedAddressForms(Wide(url));
    for (const std::wstring& form : forms) {
        if (!ReachesGamePage(form, header)) continue;
        if (form == forms.front()) return std::string();
        std::u16string units(form.begin(), form.end());
        return " (the browser gives it as \"" + DisplayText(EncodeText(units, TextEncoding::kGbk).value_or(url)) +
               "\")";
    }
    return std::nullopt;
}

// The first web area ends the login at the first navigation whose address
// contains gameheader: about:blank, then its login page (or the start
// address of the command line, which a log-out gives as logoutUrl). An
// address of the launcher's own that contains it ends the launcher at once,
// and the game window opens at the login page.
void CheckOwnNavigations(CheckContext& check, int webArea) {
    const std::string header = check.config.GameHeader();
    const std::wstring wideHeader = Wide(header);
    const std::string ends = ": the launcher ends at its own first page, before any login, and the game window "
                             "opens at it; give gameheader a part of the game page's address only";
    if (header.empty()) {
        check.Error(Where("global", "gameheader"), "empty: every address contains it, about:blank too" + ends);
        return;
    }
    const std::string shown = "\"" + DisplayText(header) + "\"";
    if (ReachesGamePage(L"about:blank", wideHeader))
        check.Error(Where("global", "gameheader"),
                    shown + " is part of \"about:blank\", the first page of every web area" + ends);
    const LinkItem& link = check.config.Links()[size_t(webArea - 1)];
    if (std::optional<std::string> form = GamePageForm(link.url, wideHeader))
        check.Error(Where("link" + std::to_string(webArea), "url"),
                    "the web area's login page \"" + DisplayText(link.url) + "\"" + *form + " contains gameheader " +
                        shown + ends);
    const std::string& logout = check.config.Settings().logoutUrl;
    if (std::optional<std::string> form = logout.empty() ? std::nullopt : GamePageForm(logout, wideHeader))
        check.Error(Where("global", "logoutUrl"),
                    "\"" + DisplayText(logout) + "\"" + *form + " contains gameheader " + shown +
                        ": after a log-out the restarted launcher opens it and ends at once, so the player lands "
                        "in the game window at the log-out page instead of a login");
}

}  // namespace

// The launcher takes its background's size; on a common screen of players
// a larger one shows only in part.
constexpr int kCommonScreenWidth = 1920;
constexpr int kCommonScreenHeight = 1080;

void CheckLauncher(CheckContext& check) {
    const Picture* background = check.Decoded("config/main1.png", "the launcher background");
    if (background && (background->width > kCommonScreenWidth || background->height > kCommonScreenHeight))
        check.Warn("config/main1.png",
                   SizeText(background->width, background->height) +
                       ": the launcher takes its background's size, larger than a " +
                       SizeText(kCommonScreenWidth, kCommonScreenHeight) +
                       " screen, so players see only part of it; draw it at the launcher's size");
    const auto& links = check.config.Links();
    int firstWebArea = 0;
    for (size_t i = 0; i < links.size(); ++i) {
        const int number = int(i + 1);
        const LinkItem& link = links[i];
        if (link.type >= LinkItem::kUrlButton && link.type <= LinkItem::kCloseButton) {
            CheckButton(check, number, link, background);
        } else if (link.type == LinkItem::kWebArea) {
            CheckWebArea(check, number, link, background);
            if (!firstWebArea)
                firstWebArea = number;
            else
                check.Warn(Where("link" + std::to_string(number)),
                           "a second web area: only the first ([link" + std::to_string(firstWebArea) +
                               "]) leads to the game");
        }
    }
    // Without a web area the only way to the game is firstUrl.
    const bool launcherRuns = std::strlen(check.config.Settings().firstUrl) <= 2;
    if (!firstWebArea && launcherRuns)
        check.Error(kSettingsName, "no [link%d] section is a web area (type 4): the launcher has no login page");
    if (launcherRuns && firstWebArea) CheckOwnNavigations(check, firstWebArea);
}
