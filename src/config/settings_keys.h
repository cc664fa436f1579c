#pragma once
// Every key of "config/cg.txt" the program reads: its section, kind,
// default, field width and the range of numbers the windows use. The
// program's reader takes its defaults and widths from here, the deployer's
// tools check the text against it, and the README's settings reference is
// tested against it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "browser/login_host.h"

enum class SettingKind {
    kNumber,  // read as C's atoi reads it
    kText,    // a byte text, cut to its field
    kList,    // comma-separated entries
};

struct SettingKey {
    const char* section;  // "global", or the name format of numbered sections ("link%d")
    const char* key;
    SettingKind kind;
    const char* defaultText;  // as the reader is given it; a number's in decimal
    size_t width;             // a text field's bytes with the terminating zero; 0: the whole text
    int64_t least;            // numbers: the range the windows use
    int64_t most;
};

// The numbered sections and the [global] key that counts them.
struct NumberedSection {
    const char* format;
    const char* countKey;
};

inline constexpr int64_t kAnyNumber = INT32_MIN;
inline constexpr int64_t kAnyNumberUpTo = INT32_MAX;
inline constexpr int64_t kWhite = 0xFFFFFF;

// In the order the reader asks for them.
inline constexpr SettingKey kSettingKeys[] = {
    {"global", "gameheader", SettingKind::kText, "", 64, 0, 0},
    {"global", "linkCount", SettingKind::kNumber, "0", 0, 1, kAnyNumberUpTo},
    {"global", "left", SettingKind::kNumber, "0", 0, kAnyNumber, kAnyNumberUpTo},
    {"global", "right", SettingKind::kNumber, "0", 0, kAnyNumber, kAnyNumberUpTo},
    {"global", "top", SettingKind::kNumber, "0", 0, kAnyNumber, kAnyNumberUpTo},
    {"global", "bottom", SettingKind::kNumber, "0", 0, kAnyNumber, kAnyNumberUpTo},
    {"global", "topLeftImage", SettingKind::kNumber, "0", 0, kAnyNumber, kAnyNumberUpTo},
    {"global", "topRightImage", SettingKind::kNumber, "0", 0, kAnyNumber, kAnyNumberUpTo},
    {"global", "bottomLeftImage", SettingKind::kNumber, "0", 0, kAnyNumber, kAnyNumberUpTo},
    {"global", "bottomRight", SettingKind::kNumber, "0", 0, kAnyNumber, kAnyNumberUpTo},
    {"global", "topImage", SettingKind::kNumber, "0", 0, kAnyNumber, kAnyNumberUpTo},
    {"global", "leftImage", SettingKind::kNumber, "0", 0, kAnyNumber, kAnyNumberUpTo},
    {"global", "htmlHeadHeight", SettingKind::kNumber, "0", 0, kAnyNumber, kAnyNumberUpTo},
    {"global", "minGameWidth", SettingKind::kNumber, "800", 0, 1, kAnyNumberUpTo},
    {"global", "minGameHeight", SettingKind::kNumber, "600", 0, 1, kAnyNumberUpTo},
    {"global", "urlplatform", SettingKind::kText, "", 255, 0, 0},
    {"global", "platform", SettingKind::kText, "", 255, 0, 0},
    {"global", "gkey", SettingKind::kText, "", 255, 0, 0},
    {"global", "skey", SettingKind::kText, "", 255, 0, 0},
    {"global", "sign", SettingKind::kText, "", 255, 0, 0},
    {"global", "edgeImage1", SettingKind::kNumber, "9", 0, 1, kAnyNumberUpTo},
    {"global", "edgeImage2", SettingKind::kNumber, "9", 0, 1, kAnyNumberUpTo},
    {"global", "edgeImage3", SettingKind::kNumber, "9", 0, 1, kAnyNumberUpTo},
    {"global", "edgeImage4", SettingKind::kNumber, "9", 0, 1, kAnyNumberUpTo},
    {"global", "edgeImage5", SettingKind::kNumber, "9", 0, 1, kAnyNumberUpTo},
    {"global", "edgeImage6", SettingKind::kNumber, "9", 0, 1, kAnyNumberUpTo},
    {"global", "edgeImage7", SettingKind::kNumber, "9", 0, 1, kAnyNumberUpTo},
    {"global", "edgeImage8", SettingKind::kNumber, "9", 0, 1, kAnyNumberUpTo},
    {"global", "titleColor", SettingKind::kNumber, "16777215", 0, 0, kWhite},
    {"global", "loginCenterColor", SettingKind::kNumber, "16777215", 0, kAnyNumber, kAnyNumberUpTo},
    {"global", "title", SettingKind::kText, "", 128, 0, 0},
    {"global", "firstUrl", SettingKind::kText, "", 128, 0, 0},
    {"global", "notityTitle", SettingKind::kText, "", 64, 0, 0},
    {"global", "notifyCloseTitle", SettingKind::kText, "", 64, 0, 0},
    {"global", "clearFlashTitle", SettingKind::kText, "", 64, 0, 0},
    {"global", "clearFlashMsg", SettingKind::kText, "", 128, 0, 0},
    {"global", "closeMsg", SettingKind::kText, "", 64, 0, 0},
    {"global", "versionUrl", SettingKind::kText, "", 128, 0, 0},
    {"global", "exeUrl", SettingKind::kText, "", 128, 0, 0},
    {"global", "server", SettingKind::kText, "", 64, 0, 0},
    {"global", "version", SettingKind::kText, "", 64, 0, 0},
    {"global", "port", SettingKind::kNumber, "80", 0, 1, 65535},
    {"global", "menuCount", SettingKind::kNumber, "0", 0, 0, kAnyNumberUpTo},
    {"global", "logx", SettingKind::kNumber, "0", 0, kAnyNumber, kAnyNumberUpTo},
    {"global", "logy", SettingKind::kNumber, "0", 0, kAnyNumber, kAnyNumberUpTo},
    {"global", "titlex", SettingKind::kNumber, "0", 0, kAnyNumber, kAnyNumberUpTo},
    {"global", "titley", SettingKind::kNumber, "0", 0, kAnyNumber, kAnyNumberUpTo},
    {"global", "titleWidth", SettingKind::kNumber, "0", 0, kAnyNumber, kAnyNumberUpTo},
    {"global", "titleHeight", SettingKind::kNumber, "0", 0, kAnyNumber, kAnyNumberUpTo},
    {"global", "trustedHosts", SettingKind::kList, "", 0, 0, 0},
    {"global", "documentMode", SettingKind::kNumber, "0", 0, 0, 11},
    {"global", "logoutUrl", SettingKind::kText, "", 0, 0, 0},
    {"global", "linkSchemes", SettingKind::kList, "", 0, 0, 0},
    {"global", "loginHost", SettingKind::kText, CLIENT_LOGIN_HOST, 0, 0, 0},
    {"link%d", "url", SettingKind::kText, "_blank", 256, 0, 0},
    {"link%d", "x", SettingKind::kNumber, "0", 0, kAnyNumber, kAnyNumberUpTo},
    {"link%d", "y", SettingKind::kNumber, "0", 0, kAnyNumber, kAnyNumberUpTo},
    {"link%d", "width", SettingKind::kNumber, "0", 0, kAnyNumber, kAnyNumberUpTo},
    {"link%d", "height", SettingKind::kNumber, "0", 0, kAnyNumber, kAnyNumberUpTo},
    {"link%d", "type", SettingKind::kNumber, "0", 0, 1, 4},
    {"menu%d", "title", SettingKind::kText, "", 32, 0, 0},
    {"menu%d", "type", SettingKind::kNumber, "0", 0, 1, 3},
    {"menu%d", "shortCut", SettingKind::kNumber, "0", 0, 1, 12},
    {"global", "picCount", SettingKind::kNumber, "0", 0, 0, kAnyNumberUpTo},
    {"gamePic%d", "x", SettingKind::kNumber, "0", 0, kAnyNumber, kAnyNumberUpTo},
    {"gamePic%d", "y", SettingKind::kNumber, "0", 0, kAnyNumber, kAnyNumberUpTo},
    {"gamePic%d", "width", SettingKind::kNumber, "0", 0, kAnyNumber, kAnyNumberUpTo},
    {"gamePic%d", "height", SettingKind::kNumber, "0", 0, kAnyNumber, kAnyNumberUpTo},
    {"gamePic%d", "interval", SettingKind::kNumber, "0", 0, kAnyNumber, kAnyNumberUpTo},
    {"gamePic%d", "count", SettingKind::kNumber, "0", 0, kAnyNumber, kAnyNumberUpTo},
    {"global", "gameButtonCount", SettingKind::kNumber, "0", 0, 0, kAnyNumberUpTo},
    {"gamebutton%d", "x", SettingKind::kNumber, "0", 0, kAnyNumber, kAnyNumberUpTo},
    {"gamebutton%d", "y", SettingKind::kNumber, "0", 0, kAnyNumber, kAnyNumberUpTo},
    {"gamebutton%d", "type", SettingKind::kNumber, "0", 0, 1, 18},
    {"gamebutton%d", "image", SettingKind::kNumber, "0", 0, kAnyNumber, kAnyNumberUpTo},
    {"gamebutton%d", "color", SettingKind::kNumber, "16777215", 0, 0, kWhite},
    {"gamebutton%d", "shortCut", SettingKind::kNumber, "0", 0, 0, 12},
    {"gamebutton%d", "title", SettingKind::kText, "", 32, 0, 0},
    {"gamebutton%d", "url", SettingKind::kText, "", 256, 0, 0},
    {"gamebutton%d", "tips", SettingKind::kText, "", 32, 0, 0},
    {"global", "serverCount", SettingKind::kNumber, "0", 0, 0, kAnyNumberUpTo},
    {"server%d", "name", SettingKind::kText, "", 0, 0, 0},
    {"server%d", "url", SettingKind::kText, "", 0, 0, 0},
};

inline constexpr NumberedSection kNumberedSections[] = {
    {"link%d", "linkCount"},
    {"menu%d", "menuCount"},
    {"gamePic%d", "picCount"},
    {"gamebutton%d", "gameButtonCount"},
    {"server%d", "serverCount"},
};

// The entry of a key in a section given as "global" or a format; null when
// the program reads no such key there. Names compare exactly.
inline const SettingKey* FindSettingKey(std::string_view section, std::string_view key) {
    for (const SettingKey& entry : kSettingKeys)
        if (section == entry.section && key == entry.key) return &entry;
    return nullptr;
}

// A text key's field width; 0 for keys that are no fixed field.
constexpr size_t SettingWidth(std::string_view section, std::string_view key) {
    for (const SettingKey& entry : kSettingKeys)
        if (section == entry.section && key == entry.key) return entry.width;
    return 0;
}

// A section name as the table names it: "link3" gives "link%d", "global" stays.
const char* SettingSectionFormat(std::string_view section);

// The default text the program reads a key with; the key must be in the table.
const char* SettingDefault(std::string_view section, std::string_view key);
