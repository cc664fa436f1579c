/*
 * Opens the archive that carries the client's settings and turns its ini text into typed fields
 * and lists. The order is fixed: OpenArchiveBytes or OpenBareArchive, then LoadIni, then
 * ReadSettings, which goes through GetString and GetInt for its keys. Lists come from a count in
 * the global section and one section per number, starting at 1. Failures in opening and loading
 * are told through Report and a false result.
 */
#include "config/client_config.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "support/fixed_text.h"
#include "config/pe_image.h"
#include "config/startup_messages.h"

namespace {
constexpr char kGlobal[] = "global";

// For example "server%d" with 3 gives "server3". The longest name, "gamebutton" with any int,
// takes at most 21 characters and fits the buffer.
std::string SectionName(const char* format, int n) {
    char name[32];
    std::snprintf(name, sizeof name, format, n);
    return name;
}
}  // namespace

// Out-of-range numbers stop at the nearest limit instead of wrapping: "3000000000" gives
// 2147483647. A text without a leading number, the empty one included, gives 0.
int32_t AtoiValue(const char* text) {
    // strtol stops at the first character that is not part of a decimal
    // number, so "0x10" is 0 and "12px" is 12, as with atoi.
    long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}

// Splits at commas, lowers the case and trims each entry, so " Game.Example , ,b" gives
// "game.example" and "b". The text must not be null. Blanks inside an entry stay.
std::vector<std::string> SplitHostList(const char* text) {
    std::vector<std::string> hosts;
    std::string entry;
    auto finish = [&] {
        // An entry that is empty or all blanks has no first position and is dropped; the test on
        // first also covers last, which fails in the same case.
        size_t first = entry.find_first_not_of(" \t");
        size_t last = entry.find_last_not_of(" \t");
        if (first != std::string::npos) hosts.push_back(entry.substr(first, last - first + 1));
        entry.clear();
    };
    for (const char* c = text; *c; ++c) {
        if (*c == ',')
            finish();
        else
            entry += char(std::tolower(static_cast<unsigned char>(*c)));
    }
    // The last entry has no comma after it, so it is closed here.
    finish();
    return hosts;
}

// Blanks around keys and values are dropped, one value per key, no
// multi-line values, nothing converted.
CClientConfig::CClientConfig() : CSimpleIniA(false, false, false) {}

void CClientConfig::Report(const char* text, const char* caption) const {
    // The reporter is optional; without one a failure still shows in the caller's false result.
    if (report_) report_(text, caption);
}

// ---------------------------------------------------------------------------
// Archive

bool CClientConfig::OpenArchiveBytes(std::shared_ptr<const uint8_t> file, size_t size) {
    // The archive sits inside a larger file, and the span gives its offset from the start of that
    // file and its length.
    ArchiveSpan span = FindAppendedArchive(file.get(), size);
    // Returning here leaves an archive opened earlier, and its bytes, in place.
    if (span.length == 0) {
        Report(startup_text::kNothingAppended, startup_text::kCaption);
        return false;
    }
    // Ownership moves before the archive is opened on a pointer into the same bytes. From here on
    // the parameter is empty, so the pointer has to come from file_.
    file_ = std::move(file);
    if (!archive_.Open(file_.get() + span.offset, span.length)) {
        Report(startup_text::kNotZip, startup_text::kCaption);
        return false;
    }
    return true;
}

bool CClientConfig::OpenBareArchive(std::shared_ptr<const uint8_t> archive, size_t size) {
    // Here the whole buffer is the archive, so it is opened from its first byte with no search for
    // an offset.
    file_ = std::move(archive);
    if (!archive_.Open(file_.get(), size)) {
        Report(startup_text::kNotZip, startup_text::kCaption);
        return false;
    }
    return true;
}

std::optional<std::vector<uint8_t>> CClientConfig::ReadMember(const char* name) {
    return archive_.Read(name);
}

// ---------------------------------------------------------------------------
// Settings text

bool CClientConfig::LoadIni(const char* name) {
    auto text = ReadMember(name);
    if (!text) {
        Report(startup_text::kIniMissing, startup_text::kCaption);
        return false;
    }
    // SimpleIni reports failure with negative codes; zero and above count as success.
    if (LoadData(reinterpret_cast<const char*>(text->data()), text->size()) < 0) {
        Report(startup_text::kIniBroken, startup_text::kCaption);
        return false;
    }
    return true;
}

// The pointer returned belongs to the loaded ini data, or is defaultValue itself, so copy the text
// before the data is changed or reloaded.
const char* CClientConfig::GetString(const char* section, const char* key, const char* defaultValue) const {
    // The observer hears of each lookup before it is made, whether or not the key exists.
    if (observeKey_) observeKey_({section, key, defaultValue, false});
    return GetValue(section, key, defaultValue);
}

int32_t CClientConfig::GetInt(const char* section, const char* key, int32_t defaultValue) const {
    if (observeKey_) observeKey_({section, key, std::to_string(defaultValue), true});
    // Goes to GetValue directly, so the observer is told once, and as a number. The null default
    // tells an absent key from a present one: without "port" the default 80 applies, but
    // "port=abc" gives 0.
    const char* value = GetValue(section, key, nullptr);
    return value ? AtoiValue(value) : defaultValue;
}

int32_t CClientConfig::GetCount(const char* key) const {
    // The cap bounds how many sections a settings text can make the loops read. A negative count
    // passes through and makes a loop from 1 run zero times.
    return std::min(GetInt(kGlobal, key, 0), kMostNumberedSections);
}

void CClientConfig::ReadString(char* field, size_t capacity, const char* section, const char* key,
                               const char* defaultValue) const {
    CopyToField(field, capacity, GetString(section, key, defaultValue));
}

// Can be called again: each list is cleared before it is refilled. The observer sees the keys in
// the order of these calls, so moving a read changes what it sees.
bool CClientConfig::ReadSettings() {
    ReadString(gameheader_, kGlobal, "gameheader");
    links_.clear();
    int32_t linkCount = GetCount("linkCount");

    GlobalSettings& s = settings_;
    s.left = GetInt(kGlobal, "left", 0);
    s.right = GetInt(kGlobal, "right", 0);
    s.top = GetInt(kGlobal, "top", 0);
    s.bottom = GetInt(kGlobal, "bottom", 0);
    s.topLeftImage = GetInt(kGlobal, "topLeftImage", 0);
    s.topRightImage = GetInt(kGlobal, "topRightImage", 0);
    s.bottomLeftImage = GetInt(kGlobal, "bottomLeftImage", 0);
    s.bottomRight = GetInt(kGlobal, "bottomRight", 0);
    s.topImage = GetInt(kGlobal, "topImage", 0);
    s.leftImage = GetInt(kGlobal, "leftImage", 0);
    s.htmlHeadHeight = GetInt(kGlobal, "htmlHeadHeight", 0);
    s.minGameWidth = GetInt(kGlobal, "minGameWidth", 800);
    s.minGameHeight = GetInt(kGlobal, "minGameHeight", 600);
    ReadString(s.urlplatform, kGlobal, "urlplatform");
    ReadString(s.platform, kGlobal, "platform");
    ReadString(s.gkey, kGlobal, "gkey");
    ReadString(s.skey, kGlobal, "skey");
    ReadString(s.sign, kGlobal, "sign");
    edgeImages_.clear();
    // Makes exactly eight entries, edgeImage1 at index 0, with 9 standing in for each absent key.
    for (int n = 1; n <= 8; ++n)
        edgeImages_.push_back(GetInt(kGlobal, SectionName("edgeImage%d", n).c_str(), 9));
    // The default is written in hex, but a colour in the settings must be decimal: white is
    // 16777215, while "0xFFFFFF" would be read as 0.
    s.titleColor = GetInt(kGlobal, "titleColor", 0xFFFFFF);
    s.loginCenterColor = GetInt(kGlobal, "loginCenterColor", 0xFFFFFF);
    ReadString(s.title, kGlobal, "title");
    ReadString(s.firstUrl, kGlobal, "firstUrl");
    ReadString(s.notityTitle, kGlobal, "notityTitle");
    ReadString(s.notifyCloseTitle, kGlobal, "notifyCloseTitle");
    ReadString(s.clearFlashTitle, kGlobal, "clearFlashTitle");
    ReadString(s.clearFlashMsg, kGlobal, "clearFlashMsg");
    ReadString(s.closeMsg, kGlobal, "closeMsg");
    ReadString(s.versionUrl, kGlobal, "versionUrl");
    ReadString(s.exeUrl, kGlobal, "exeUrl");
    ReadString(s.server, kGlobal, "server");
    ReadString(s.version, kGlobal, "version");
    s.port = GetInt(kGlobal, "port", 80);
    int32_t menuCount = GetCount("menuCount");
    s.logx = GetInt(kGlobal, "logx", 0);
    s.logy = GetInt(kGlobal, "logy", 0);
    s.titlex = GetInt(kGlobal, "titlex", 0);
    s.titley = GetInt(kGlobal, "titley", 0);
    s.titleWidth = GetInt(kGlobal, "titleWidth", 0);
    s.titleHeight = GetInt(kGlobal, "titleHeight", 0);
    s.trustedHosts = SplitHostList(GetString(kGlobal, "trustedHosts", ""));
    s.documentMode = GetInt(kGlobal, "documentMode", 0);
    s.logoutUrl = GetString(kGlobal, "logoutUrl", "");
    s.linkSchemes = SplitHostList(GetString(kGlobal, "linkSchemes", ""));  // same list syntax

    // At least one link is required. On this return settings_ is already filled and links_ is
    // empty, while menus, pictures, buttons and servers keep what they held before.
    if (linkCount < 1) return false;
    // Sections count from 1 and the list from 0, so link1 becomes links_[0].
    for (int n = 1; n <= linkCount; ++n) links_.push_back(ReadLink(n));

    menus_.clear();
    for (int n = 1; n <= menuCount; ++n) menus_.push_back(ReadMenu(n));

    gamePics_.clear();
    int32_t picCount = GetCount("picCount");
    // Pictures must be read before the buttons, because ReadGameButton takes its sizes from
    // gamePics_.
    for (int n = 1; n <= picCount; ++n) gamePics_.push_back(ReadGamePic(n));

    gameButtons_.clear();
    int32_t gameButtonCount = GetCount("gameButtonCount");
    for (int n = 1; n <= gameButtonCount; ++n) gameButtons_.push_back(ReadGameButton(n));

    servers_.clear();
    int32_t serverCount = GetCount("serverCount");
    for (int n = 1; n <= serverCount; ++n) servers_.push_back(ReadServer(n));
    return true;
}

// A missing section still yields an item, with empty name and url, so the list keeps one entry per
// number and server3 stays at index 2.
ServerItem CClientConfig::ReadServer(int n) const {
    std::string section = SectionName("server%d", n);
    return {GetString(section.c_str(), "name", ""), GetString(section.c_str(), "url", "")};
}

LinkItem CClientConfig::ReadLink(int n) const {
    std::string section = SectionName("link%d", n);
    const char* name = section.c_str();
    LinkItem link;
    // A link without a url key gets the text "_blank" in its url field, not an empty one.
    ReadString(link.url, sizeof link.url, name, "url", "_blank");
    link.x = GetInt(name, "x", 0);
    link.y = GetInt(name, "y", 0);
    link.width = GetInt(name, "width", 0);
    link.height = GetInt(name, "height", 0);
    link.type = GetInt(name, "type", 0);
    return link;
}

MenuItem CClientConfig::ReadMenu(int n) const {
    std::string section = SectionName("menu%d", n);
    MenuItem menu;
    ReadString(menu.title, section.c_str(), "title");
    menu.type = GetInt(section.c_str(), "type", 0);
    menu.shortCut = GetInt(section.c_str(), "shortCut", 0);
    return menu;
}

// Width and height also become the size of every button that names this picture. The numbers are
// taken as written, without a range check.
GamePicItem CClientConfig::ReadGamePic(int n) const {
    std::string section = SectionName("gamePic%d", n);
    const char* name = section.c_str();
    GamePicItem pic;
    pic.x = GetInt(name, "x", 0);
    pic.y = GetInt(name, "y", 0);
    pic.width = GetInt(name, "width", 0);
    pic.height = GetInt(name, "height", 0);
    pic.interval = GetInt(name, "interval", 0);
    pic.count = GetInt(name, "count", 0);
    return pic;
}

// Relies on gamePics_ being complete; a button read earlier would find no picture to take its size
// from.
GameButtonItem CClientConfig::ReadGameButton(int n) const {
    std::string section = SectionName("gamebutton%d", n);
    const char* name = section.c_str();
    GameButtonItem button;
    button.x = GetInt(name, "x", 0);
    button.y = GetInt(name, "y", 0);
    button.type = GetInt(name, "type", 0);
    button.image = GetInt(name, "image", 0);
    button.color = GetInt(name, "color", 0xFFFFFF);
    button.shortCut = GetInt(name, "shortCut", 0);
    ReadString(button.title, name, "title");
    ReadString(button.url, name, "url");
    ReadString(button.tips, name, "tips");
    // A button takes the size of its picture; one naming no picture is
    // never created by the game window.
    if (button.image >= 1 && size_t(button.image) <= gamePics_.size()) {
        // Image numbers count from 1 like the sections: image 3 takes gamePics_[2], which came
        // from gamePic3. Testing for at least 1 first keeps zero and negative numbers from turning
        // into huge indexes.
        const GamePicItem& pic = gamePics_[size_t(button.image) - 1];
        button.width = pic.width;
        button.height = pic.height;
    }
    return button;
}
