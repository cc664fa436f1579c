#pragma once
// The records of "config/cg.txt": the [global] keys and one record per
// numbered section. Text fields have fixed widths; a value always ends with
// a zero inside its field.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

struct GlobalSettings {
    int32_t top = 0;
    int32_t left = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t topLeftImage = 0;
    int32_t topRightImage = 0;
    int32_t bottomLeftImage = 0;
    int32_t bottomRight = 0;
    int32_t topImage = 0;
    int32_t leftImage = 0;
    int32_t logx = 0;
    int32_t logy = 0;
    int32_t titlex = 0;
    int32_t titley = 0;
    int32_t titleWidth = 0;
    int32_t titleHeight = 0;
    int32_t htmlHeadHeight = 0;
    char title[128] = {};
    char firstUrl[128] = {};
    char notityTitle[64] = {};
    char notifyCloseTitle[64] = {};
    char clearFlashTitle[64] = {};
    char clearFlashMsg[128] = {};
    char versionUrl[128] = {};
    char exeUrl[128] = {};
    int32_t port = 80;
    char server[64] = {};
    char version[64] = {};
    char closeMsg[64] = {};
    int32_t titleColor = 0xFFFFFF;
    int32_t loginCenterColor = 0xFFFFFF;
    int32_t minGameWidth = 800;
    int32_t minGameHeight = 600;
    char urlplatform[255] = {};
    char platform[255] = {};
    char gkey[255] = {};
    char skey[255] = {};
    char sign[255] = {};
    // Opt-in keys beyond the classic ones.
    std::vector<std::string> trustedHosts;  // hosts (and their subdomains) whose documents get window.external
    int32_t documentMode = 0;               // 7 ... 11: the browser's document mode; 0 leaves it alone
    std::string logoutUrl;                  // the server list's log-out restarts with it; empty: no log-out
    std::vector<std::string> linkSchemes;   // schemes page script may give the service link, besides http(s)
    std::string loginHost;                  // the game platform's login host: the build setting unless given
};

// [server%d]: a game server the server list panel offers ([global] serverCount).
struct ServerItem {
    std::string name;  // shown as the current server after a switch
    std::string url;   // the server's game page
};

// [link%d]: an element of the launcher window.
struct LinkItem {
    enum Type { kUrlButton = 1, kMinimiseButton = 2, kCloseButton = 3, kWebArea = 4 };
    char url[256] = {};
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t type = 0;
};

// [menu%d]: a keyboard shortcut of the game window.
struct MenuItem {
    char title[32] = {};
    int32_t type = 0;
    int32_t shortCut = 0;
};

// [gamePic%d]: a piece of the sprite sheet "config/style.png". Picture k of
// the piece has its top edge at y + k * (height + interval).
struct GamePicItem {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t interval = 0;
    int32_t count = 0;

    // Worked out in 64 bits and held to 32: the settings may hold any values.
    int32_t PictureTop(int k) const {
        int64_t top = y + int64_t(k) * (int64_t(height) + interval);
        return int32_t(std::clamp<int64_t>(top, INT32_MIN, INT32_MAX));
    }
};

// [gamebutton%d]: a title-bar button of the game window.
struct GameButtonItem {
    int32_t x = 0;
    int32_t y = 0;
    int32_t type = 0;
    int32_t image = 0;
    int32_t color = 0xFFFFFF;
    int32_t shortCut = 0;
    char title[32] = {};
    char url[256] = {};
    char tips[32] = {};
    int32_t width = 0;   // of picture `image`, 0 when it names no picture
    int32_t height = 0;
};
