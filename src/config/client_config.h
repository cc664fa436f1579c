#pragma once
// The one configuration object of the program: the archive appended to the
// executable and every setting of its "config/cg.txt".
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/config_records.h"
#include "config/simple_ini.h"
#include "config/zip_reader.h"

class CSkinImage;
namespace Gdiplus {
class Bitmap;
}

// The most numbered sections one count reads ([link%d], [menu%d],
// [gamePic%d], [gamebutton%d], [server%d]): far above any real deployment (the sample
// has 18 pictures), low enough that a mistyped count neither overflows the
// loop nor builds billions of default records. A larger count reads this
// many; pack warns about it.
inline constexpr int32_t kMostNumberedSections = 1000;

// C atoi: blanks, an optional sign and decimal digits up to the first other
// character; an empty or non-numeric text is 0. Clamped to 32 bits.
int32_t AtoiValue(const char* text);

// The entries of a comma-separated list of host names (trustedHosts) or
// schemes (linkSchemes): blanks around each dropped, lower case, empty
// entries skipped.
std::vector<std::string> SplitHostList(const char* text);

class CClientConfig : public CSimpleIniA {
public:
    // Shows a start-up failure (a message box in the program, a line in the tools).
    using FailureReporter = std::function<void(const char* text, const char* caption)>;

    CClientConfig();
    void SetFailureReporter(FailureReporter reporter) { report_ = std::move(reporter); }

    // Maps the running executable and opens the archive behind its image
    // (Windows only). Reports its failures.
    bool OpenArchive();
    // Opens the archive appended to the executable bytes `file`, which the
    // configuration keeps alive. Reports its failures.
    bool OpenArchiveBytes(std::shared_ptr<const uint8_t> file, size_t size);
    // Opens a ZIP archive that is not appended to anything: the deployer's
    // tools read a deployment before it is packed. Reports its failures.
    bool OpenBareArchive(std::shared_ptr<const uint8_t> archive, size_t size);
    // The member's bytes, or nothing when the member is absent or damaged.
    std::optional<std::vector<uint8_t>> ReadMember(const char* name);
    // The names of the archive's members, in archive order (for the tools).
    std::vector<std::string> MemberNames() { return archive_.Names(); }

    bool LoadIni(const char* name);
    bool ReadSettings();

    const char* GetString(const char* section, const char* key, const char* defaultValue) const;
    int32_t GetInt(const char* section, const char* key, int32_t defaultValue) const;

    // Every key asked for through GetString and GetInt, with its default:
    // the deployer's tools list and check the keys the program reads.
    struct KeyRead {
        std::string section;
        std::string key;
        std::string defaultText;
        bool number;
    };
    using KeyObserver = std::function<void(const KeyRead&)>;
    void SetKeyObserver(KeyObserver observer) { observeKey_ = std::move(observer); }
    // A count key of [global], cut to kMostNumberedSections.
    int32_t GetCount(const char* key) const;

#ifdef _WIN32
    // Pictures from the archive (skin_image_win.cpp).
    bool LoadSkinImage(const char* name, CSkinImage& image);
    bool LoadSkinBitmap(const char* name, Gdiplus::Bitmap** bitmap);
#endif

    const char* GameHeader() const { return gameheader_; }
    GlobalSettings& Settings() { return settings_; }
    const GlobalSettings& Settings() const { return settings_; }
    const std::vector<LinkItem>& Links() const { return links_; }
    const std::vector<GamePicItem>& GamePics() const { return gamePics_; }
    std::vector<GameButtonItem>& GameButtons() { return gameButtons_; }
    const std::vector<GameButtonItem>& GameButtons() const { return gameButtons_; }
    const std::vector<MenuItem>& Menus() const { return menus_; }
    const std::vector<int32_t>& EdgeImages() const { return edgeImages_; }
    const std::vector<ServerItem>& Servers() const { return servers_; }

private:
    void Report(const char* text, const char* caption) const;
    // A key of the settings table read with the table's default.
    int32_t Number(const char* section, const char* key) const;
    const char* Text(const char* section, const char* key) const;
    void ReadString(char* field, size_t capacity, const char* section, const char* key) const;
    template <size_t N>
    void ReadString(char (&field)[N], const char* section, const char* key) const {
        ReadString(field, N, section, key);
    }
    LinkItem ReadLink(int n) const;
    MenuItem ReadMenu(int n) const;
    GamePicItem ReadGamePic(int n) const;
    GameButtonItem ReadGameButton(int n) const;
    ServerItem ReadServer(int n) const;

    FailureReporter report_;
    KeyObserver observeKey_;
    std::shared_ptr<const uint8_t> file_;  // the executable bytes under the archive
    ZipReader archive_;
    char gameheader_[64] = {};
    std::vector<LinkItem> links_;
    std::vector<GamePicItem> gamePics_;
    std::vector<GameButtonItem> gameButtons_;
    std::vector<ServerItem> servers_;
    GlobalSettings settings_;
    std::vector<MenuItem> menus_;
    std::vector<int32_t> edgeImages_;
};
