/*
 * Opens the program's ZIP archive, loads a settings text from it and turns that text into typed
 * records. The calls build on each other: an archive is opened first, LoadIni parses a member of
 * it, and ReadSettings then fills the global settings and the numbered lists. Every setting it
 * reads passes through GetString or GetInt, where a key observer can watch, with defaults taken
 * from the settings table. Failures to open or load go to the failure reporter, which therefore
 * has to be set beforehand.
 */
#include "config/client_config.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "support/fixed_text.h"
#include "browser/external_trust.h"
#include "config/pe_image.h"
#include "config/settings_keys.h"
#include "config/startup_messages.h"

namespace {
constexpr char kGlobal[] = "global";

// The buffer has room to spare while counts are capped by GetCount: the longest name,
// "gamebutton1000", takes 14 characters and a terminator.
std::string SectionName(const char* format, int n) {
    char name[32];
    std::snprintf(name, sizeof name, format, n);
    return name;
}
}  // namespace

int32_t AtoiValue(const char* text) {
    // strtol stops at the first character that is not part of a decimal
    // number, so "0x10" is 0 and "12px" is 12, as with atoi.
    long long value = std::strtoll(text, nullptr, 10);
    // Clamps rather than wraps: "3000000000" gives 2147483647. Digits too many even for 64 bits
    // end the same way, because strtoll itself stops at the limits of long long.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}

// Cuts at commas and lets finish() trim and store each piece. " A.com, ,b.net" gives "a.com" and
// "b.net": the blank piece in the middle is dropped.
std::vector<std::string> SplitHostList(const char* text) {
    std::vector<std::string> hosts;
    std::string entry;
    auto finish = [&] {
        // For an empty or all-blank piece both searches give npos, and testing the first is enough
        // to skip it. Blanks inside an entry stay.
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
    // The last entry has no comma after it, so it is stored here; for an empty text this adds
    // nothing.
    finish();
    return hosts;
}

// Blanks around keys and values are dropped, one value per key, no
// multi-line values, nothing converted.
CClientConfig::CClientConfig() : CSimpleIniA(false, false, false) {}

// Without a reporter a failure is silent, and the caller has only the false result.
void CClientConfig::Report(const char* text, const char* caption) const {
    if (report_) report_(text, caption);
}

// ---------------------------------------------------------------------------
// Archive

bool CClientConfig::OpenArchiveBytes(std::shared_ptr<const uint8_t> file, size_t size) {
    ArchiveSpan span = FindAppendedArchive(file.get(), size);
    // Returns before file_ and archive_ are touched, so an archive opened earlier stays in place.
    if (span.length == 0) {
        Report(startup_text::kNothingAppended, startup_text::kCaption);
        return false;
    }
    // The archive reader gets a bare pointer, so the bytes are first put under the ownership of
    // file_. The pointer must then come from file_, since the moved-from parameter is null. A span
    // at offset 4096, for example, is opened at file_.get() + 4096.
    file_ = std::move(file);
    if (!archive_.Open(file_.get() + span.offset, span.length)) {
        Report(startup_text::kNotZip, startup_text::kCaption);
        return false;
    }
    return true;
}

bool CClientConfig::OpenBareArchive(std::shared_ptr<const uint8_t> archive, size_t size) {
    // Here the whole buffer is the archive, so it is opened from its first byte with no search for
    // a span.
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
    // Only a negative result counts as failure.
    if (LoadData(reinterpret_cast<const char*>(text->data()), text->size()) < 0) {
        Report(startup_text::kIniBroken, startup_text::kCaption);
        return false;
    }
    return true;
}

const char* CClientConfig::GetString(const char* section, const char* key, const char* defaultValue) const {
    // The observer is told before the lookup, so it hears of a key whether or not the settings
    // text has it. With an observer set, defaultValue must not be null, because KeyRead copies it
    // into a std::string.
    if (observeKey_) observeKey_({section, key, defaultValue, false});
    return GetValue(section, key, defaultValue);
}

int32_t CClientConfig::GetInt(const char* section, const char* key, int32_t defaultValue) const {
    if (observeKey_) observeKey_({section, key, std::to_string(defaultValue), true});
    // Asking with a null default tells an absent key from a present one. An absent key gives
    // defaultValue, but one that is present with non-numeric text gives 0.
    const char* value = GetValue(section, key, nullptr);
    return value ? AtoiValue(value) : defaultValue;
}

// Only the upper end is cut: 5000 becomes 1000, while 0 or -3 comes back unchanged. Callers loop
// from 1 up to the count, so such values read no sections.
int32_t CClientConfig::GetCount(const char* key) const {
    return std::min(Number(kGlobal, key), kMostNumberedSections);
}

int32_t CClientConfig::Number(const char* section, const char* key) const {
    // The table keeps its defaults as text, so a default is converted by the same rules as a value
    // from the file.
    return GetInt(section, key, AtoiValue(SettingDefault(section, key)));
}

const char* CClientConfig::Text(const char* section, const char* key) const {
    return GetString(section, key, SettingDefault(section, key));
}

void CClientConfig::ReadString(char* field, size_t capacity, const char* section, const char* key) const {
    CopyToField(field, capacity, Text(section, key));
}

// The fields are as wide as the settings table says.
static_assert(sizeof GlobalSettings::title == SettingWidth("global", "title"));
// Changing the width of an array or of its table entry alone stops the build here.
static_assert(sizeof GlobalSettings::firstUrl == SettingWidth("global", "firstUrl"));
static_assert(sizeof GlobalSettings::notityTitle == SettingWidth("global", "notityTitle"));
static_assert(sizeof GlobalSettings::notifyCloseTitle == SettingWidth("global", "notifyCloseTitle"));
static_assert(sizeof GlobalSettings::clearFlashTitle == SettingWidth("global", "clearFlashTitle"));
static_assert(sizeof GlobalSettings::clearFlashMsg == SettingWidth("global", "clearFlashMsg"));
static_assert(sizeof GlobalSettings::closeMsg == SettingWidth("global", "closeMsg"));
static_assert(sizeof GlobalSettings::versionUrl == SettingWidth("global", "versionUrl"));
static_assert(sizeof GlobalSettings::exeUrl == SettingWidth("global", "exeUrl"));
static_assert(sizeof GlobalSettings::server == SettingWidth("global", "server"));
static_assert(sizeof GlobalSettings::version == SettingWidth("global", "version"));
static_assert(sizeof GlobalSettings::urlplatform == SettingWidth("global", "urlplatform"));
static_assert(sizeof GlobalSettings::platform == SettingWidth("global", "platform"));
static_assert(sizeof GlobalSettings::gkey == SettingWidth("global", "gkey"));
static_assert(sizeof GlobalSettings::skey == SettingWidth("global", "skey"));
static_assert(sizeof GlobalSettings::sign == SettingWidth("global", "sign"));
// Numbered sections are looked up by their pattern, so one width covers [link1], [link2] and the
// rest.
static_assert(sizeof LinkItem::url == SettingWidth("link%d", "url"));
static_assert(sizeof MenuItem::title == SettingWidth("menu%d", "title"));
static_assert(sizeof GameButtonItem::title == SettingWidth("gamebutton%d", "title"));
static_assert(sizeof GameButtonItem::url == SettingWidth("gamebutton%d", "url"));
static_assert(sizeof GameButtonItem::tips == SettingWidth("gamebutton%d", "tips"));

// Fills the global settings first and the numbered lists after them. It returns false when there
// is no link; by then the global settings are already replaced and links_ is empty, but menus,
// pictures, buttons and servers keep what they held before the call.
bool CClientConfig::ReadSettings() {
    static_assert(sizeof gameheader_ == SettingWidth("global", "gameheader"));
    ReadString(gameheader_, kGlobal, "gameheader");
    links_.clear();
    int32_t linkCount = GetCount("linkCount");

    GlobalSettings& s = settings_;
    s.left = Number(kGlobal, "left");
    s.right = Number(kGlobal, "right");
    s.top = Number(kGlobal, "top");
    s.bottom = Number(kGlobal, "bottom");
    s.topLeftImage = Number(kGlobal, "topLeftImage");
    s.topRightImage = Number(kGlobal, "topRightImage");
    s.bottomLeftImage = Number(kGlobal, "bottomLeftImage");
    s.bottomRight = Number(kGlobal, "bottomRight");
    s.topImage = Number(kGlobal, "topImage");
    s.leftImage = Number(kGlobal, "leftImage");
    s.htmlHeadHeight = Number(kGlobal, "htmlHeadHeight");
    s.minGameWidth = Number(kGlobal, "minGameWidth");
    s.minGameHeight = Number(kGlobal, "minGameHeight");
    ReadString(s.urlplatform, kGlobal, "urlplatform");
    ReadString(s.platform, kGlobal, "platform");
    ReadString(s.gkey, kGlobal, "gkey");
    ReadString(s.skey, kGlobal, "skey");
    ReadString(s.sign, kGlobal, "sign");
    edgeImages_.clear();
    // Keys count from 1 and the vector from 0, so edgeImage1 is at index 0 and edgeImage8 at index
    // 7. Absent keys are stored with their default, which keeps the positions fixed.
    for (int n = 1; n <= 8; ++n)
        edgeImages_.push_back(Number(kGlobal, SectionName("edgeImage%d", n).c_str()));
    s.titleColor = Number(kGlobal, "titleColor");
    s.loginCenterColor = Number(kGlobal, "loginCenterColor");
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
    s.port = Number(kGlobal, "port");
    int32_t menuCount = GetCount("menuCount");
    s.logx = Number(kGlobal, "logx");
    s.logy = Number(kGlobal, "logy");
    s.titlex = Number(kGlobal, "titlex");
    s.titley = Number(kGlobal, "titley");
    s.titleWidth = Number(kGlobal, "titleWidth");
    s.titleHeight = Number(kGlobal, "titleHeight");
    s.trustedHosts = SplitHostList(Text(kGlobal, "trustedHosts"));
    s.documentMode = Number(kGlobal, "documentMode");
    s.logoutUrl = Text(kGlobal, "logoutUrl");
    s.linkSchemes = SplitHostList(Text(kGlobal, "linkSchemes"));  // same list syntax
    // One host name with a dot, written as the lists' entries are (blanks
    // dropped, lower case); anything else leaves the build setting.
    std::vector<std::string> loginHost = SplitHostList(Text(kGlobal, "loginHost"));
    // The size test comes first, so an empty list is never indexed. " Login.Example.com" is used
    // as "login.example.com"; "localhost" has no dot and "a.com,b.com" is two entries, so both
    // fall back to kLoginHost.
    const bool usable = loginHost.size() == 1 && IsHostName(loginHost[0]) && loginHost[0].find('.') != std::string::npos;
    s.loginHost = usable ? loginHost[0] : std::string(kLoginHost);

    if (linkCount < 1) return false;
    for (int n = 1; n <= linkCount; ++n) links_.push_back(ReadLink(n));

    menus_.clear();
    for (int n = 1; n <= menuCount; ++n) menus_.push_back(ReadMenu(n));

    // Pictures must be read before the buttons, because ReadGameButton looks up its size in
    // gamePics_.
    gamePics_.clear();
    int32_t picCount = GetCount("picCount");
    for (int n = 1; n <= picCount; ++n) gamePics_.push_back(ReadGamePic(n));

    gameButtons_.clear();
    int32_t gameButtonCount = GetCount("gameButtonCount");
    for (int n = 1; n <= gameButtonCount; ++n) gameButtons_.push_back(ReadGameButton(n));

    servers_.clear();
    int32_t serverCount = GetCount("serverCount");
    for (int n = 1; n <= serverCount; ++n) servers_.push_back(ReadServer(n));
    return true;
}

ServerItem CClientConfig::ReadServer(int n) const {
    std::string section = SectionName("server%d", n);
    return {Text(section.c_str(), "name"), Text(section.c_str(), "url")};
}

// A section missing from the text still gives an item, made of defaults, so [linkN] is always at
// index N - 1 of links_.
LinkItem CClientConfig::ReadLink(int n) const {
    std::string section = SectionName("link%d", n);
    // Points into section, which must stay alive and unchanged until the last read.
    const char* name = section.c_str();
    LinkItem link;
    ReadString(link.url, name, "url");
    link.x = Number(name, "x");
    link.y = Number(name, "y");
    link.width = Number(name, "width");
    link.height = Number(name, "height");
    link.type = Number(name, "type");
    return link;
}

MenuItem CClientConfig::ReadMenu(int n) const {
    std::string section = SectionName("menu%d", n);
    MenuItem menu;
    ReadString(menu.title, section.c_str(), "title");
    menu.type = Number(section.c_str(), "type");
    menu.shortCut = Number(section.c_str(), "shortCut");
    return menu;
}

GamePicItem CClientConfig::ReadGamePic(int n) const {
    std::string section = SectionName("gamePic%d", n);
    const char* name = section.c_str();
    GamePicItem pic;
    pic.x = Number(name, "x");
    pic.y = Number(name, "y");
    pic.width = Number(name, "width");
    pic.height = Number(name, "height");
    pic.interval = Number(name, "interval");
    pic.count = Number(name, "count");
    return pic;
}

// Needs gamePics_ already filled for this load; with an empty list no button would get a size.
GameButtonItem CClientConfig::ReadGameButton(int n) const {
    std::string section = SectionName("gamebutton%d", n);
    const char* name = section.c_str();
    GameButtonItem button;
    button.x = Number(name, "x");
    button.y = Number(name, "y");
    button.type = Number(name, "type");
    button.image = Number(name, "image");
    button.color = Number(name, "color");
    button.shortCut = Number(name, "shortCut");
    ReadString(button.title, name, "title");
    ReadString(button.url, name, "url");
    ReadString(button.tips, name, "tips");
    // A button takes the size of its picture; one naming no picture is
    // never created by the game window.
    if (button.image >= 1 && size_t(button.image) <= gamePics_.size()) {
        // Picture numbers count from 1: image 3 takes gamePics_[2]. The lower bound in the test
        // matters for 0, which would pass the size test and then index before the first element.
        // Without a match, width and height keep the values a new GameButtonItem has.
        const GamePicItem& pic = gamePics_[size_t(button.image) - 1];
        button.width = pic.width;
        button.height = pic.height;
    }
    return button;
}
