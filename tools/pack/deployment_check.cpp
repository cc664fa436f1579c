#include "deployment_check.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "browser/external_trust.h"
#include "config/client_config.h"
#include "config/pe_image.h"
#include "picture_probe.h"

namespace {

constexpr char kSettings[] = "config/cg.txt";

std::string Where(const std::string& section, const std::string& key = "") {
    std::string where = std::string(kSettings) + " [" + section + "]";
    return key.empty() ? where : where + " " + key;
}

std::string Numbered(const char* format, int n) {
    char name[32];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// A fixed-width field and the key it is read from.
struct FieldWidth {
    const char* key;
    size_t capacity;
};

const FieldWidth kGlobalFields[] = {
    {"gameheader", 64},
    {"title", sizeof GlobalSettings::title},
    {"firstUrl", sizeof GlobalSettings::firstUrl},
    {"notityTitle", sizeof GlobalSettings::notityTitle},
    {"notifyCloseTitle", sizeof GlobalSettings::notifyCloseTitle},
    {"clearFlashTitle", sizeof GlobalSettings::clearFlashTitle},
    {"clearFlashMsg", sizeof GlobalSettings::clearFlashMsg},
    {"closeMsg", sizeof GlobalSettings::closeMsg},
    {"versionUrl", sizeof GlobalSettings::versionUrl},
    {"exeUrl", sizeof GlobalSettings::exeUrl},
    {"server", sizeof GlobalSettings::server},
    {"version", sizeof GlobalSettings::version},
    {"urlplatform", sizeof GlobalSettings::urlplatform},
    {"platform", sizeof GlobalSettings::platform},
    {"gkey", sizeof GlobalSettings::gkey},
    {"skey", sizeof GlobalSettings::skey},
    {"sign", sizeof GlobalSettings::sign},
};
const FieldWidth kLinkFields[] = {{"url", sizeof LinkItem::url}};
const FieldWidth kMenuFields[] = {{"title", sizeof MenuItem::title}};
const FieldWidth kButtonFields[] = {
    {"title", sizeof GameButtonItem::title},
    {"url", sizeof GameButtonItem::url},
    {"tips", sizeof GameButtonItem::tips},
};

class PackageChecker {
public:
    explicit PackageChecker(std::vector<Finding>& findings) : findings_(findings) {}

    void Run(std::shared_ptr<const uint8_t> bytes, size_t size) {
        config_.SetFailureReporter([this](const char* text, const char*) {
            Error(kSettings, std::string("the program would stop with \"") + text + "\"");
        });
        if (!config_.OpenArchiveBytes(std::move(bytes), size) || !config_.LoadIni(kSettings)) return;
        if (!config_.ReadSettings()) {
            Error(Where("global", "linkCount"), "must be at least 1: the program would end without a window");
            return;
        }
        CheckFieldWidths("global", kGlobalFields);
        CheckOptInKeys();
        CheckSections();
        CheckPictureNumbers();
        CheckPictures();
    }

private:
    void Error(const std::string& where, const std::string& message) {
        findings_.push_back({Finding::kError, where, message});
    }
    void Warn(const std::string& where, const std::string& message) {
        findings_.push_back({Finding::kWarning, where, message});
    }

    template <size_t N>
    void CheckFieldWidths(const std::string& section, const FieldWidth (&fields)[N]) {
        for (const FieldWidth& field : fields) {
            const char* value = config_.GetString(section.c_str(), field.key, "");
            if (std::strlen(value) >= field.capacity)
                Warn(Where(section, field.key), std::to_string(std::strlen(value)) + " bytes; the field holds " +
                                                    std::to_string(field.capacity - 1) + ", the rest is cut");
        }
    }

    // trustedHosts names hosts whose documents get window.external;
    // documentMode picks the browser's document mode.
    void CheckOptInKeys() {
        for (const std::string& host : config_.Settings().trustedHosts)
            if (!IsHostName(host))
                Error(Where("global", "trustedHosts"),
                      "\"" + host + "\" is not a host name (letters, digits, hyphens and dots): it would trust nothing");
        int mode = config_.Settings().documentMode;
        if (mode != 0 && (mode < 7 || mode > 11))
            Error(Where("global", "documentMode"),
                  std::to_string(mode) + " is no document mode: 7 ... 11, or 0 to leave the browser's own");
    }

    // Numbered sections the counts name; an absent one reads as defaults.
    template <size_t N>
    void CheckNumbered(const char* format, const char* countKey, const FieldWidth (&fields)[N]) {
        int count = config_.GetInt("global", countKey, 0);
        for (int n = 1; n <= count; ++n) {
            std::string section = Numbered(format, n);
            if (config_.GetSectionSize(section.c_str()) < 0)
                Warn(Where(section), std::string("absent, though ") + countKey + " is " + std::to_string(count) +
                                         ": its defaults apply");
            else
                CheckFieldWidths(section, fields);
        }
    }

    void CheckSections() {
        CheckNumbered("link%d", "linkCount", kLinkFields);
        CheckNumbered("menu%d", "menuCount", kMenuFields);
        int pics = config_.GetInt("global", "picCount", 0);
        for (int n = 1; n <= pics; ++n)
            if (config_.GetSectionSize(Numbered("gamePic%d", n).c_str()) < 0)
                Warn(Where(Numbered("gamePic%d", n)), "absent, though picCount is " + std::to_string(pics) +
                                                          ": an empty picture");
        CheckNumbered("gamebutton%d", "gameButtonCount", kButtonFields);
    }

    // Frame pieces and buttons name [gamePic%d] sections by number.
    void CheckPictureNumbers() {
        int pics = int(config_.GamePics().size());
        std::string range = " names no [gamePic%d] section (picCount is " + std::to_string(pics) + ")";
        for (int n = 1; n <= 8; ++n) {
            int number = config_.EdgeImages()[size_t(n - 1)];
            if (number < 1 || number > pics)
                Error(Where("global", Numbered("edgeImage%d", n)),
                      std::to_string(number) + range + ": the game window would lack a frame piece");
            else
                usedPieces_[number] = 1;
        }
        const auto& buttons = config_.GameButtons();
        for (size_t i = 0; i < buttons.size(); ++i) {
            int number = buttons[i].image;
            if (number < 1 || number > pics)
                Error(Where(Numbered("gamebutton%d", int(i) + 1), "image"),
                      std::to_string(number) + range + ": the button would not be made");
            else
                usedPieces_[number] = 3;  // normal, pressed, hover
        }
    }

    bool CheckPicture(const std::string& name, const std::string& why, PictureProbe* probe = nullptr) {
        auto bytes = config_.ReadMember(name.c_str());
        if (!bytes) {
            Error(name, "missing (" + why + ")");
            return false;
        }
        PictureProbe result = ProbePicture(*bytes);
        if (result.result == PictureProbe::kBroken) {
            Error(name, "cannot be decoded: " + result.problem);
            return false;
        }
        if (result.result == PictureProbe::kOtherFormat) Warn(name, "not a PNG; its content was not checked");
        if (probe) *probe = result;
        return result.result == PictureProbe::kDecoded;
    }

    void CheckPictures() {
        CheckPicture("config/main1.png", "the launcher background");
        CheckPicture("config/logo.png", "the game window's logo");
        const auto& links = config_.Links();
        for (size_t i = 0; i < links.size(); ++i) {
            int type = links[i].type;
            if (type < LinkItem::kUrlButton || type > LinkItem::kCloseButton) continue;
            for (const char* state : {"n", "d", "o"})
                CheckPicture("config/" + std::to_string(i + 1) + "_" + state + ".png",
                             "link" + std::to_string(i + 1) + " is a button");
        }
        PictureProbe sheet;
        if (!CheckPicture("config/style.png", "the game window's sprite sheet", &sheet)) return;
        for (const auto& [number, pictures] : usedPieces_) {
            const GamePicItem& pic = config_.GamePics()[size_t(number - 1)];
            int bottom = pic.PictureTop(pictures - 1) + pic.height;
            if (pic.x < 0 || pic.y < 0 || pic.width <= 0 || pic.height <= 0 || pic.x + pic.width > sheet.width ||
                bottom > sheet.height)
                Error(Where(Numbered("gamePic%d", number)),
                      "its " + std::to_string(pictures) + " picture(s) do not lie inside config/style.png (" +
                          std::to_string(sheet.width) + "x" + std::to_string(sheet.height) + ")");
        }
    }

    std::vector<Finding>& findings_;
    CClientConfig config_;
    std::map<int, int> usedPieces_;  // [gamePic%d] number -> pictures used
};

}  // namespace

std::vector<Finding> CheckBaseExecutable(const uint8_t* bytes, size_t size) {
    ArchiveSpan span = FindAppendedArchive(bytes, size);
    if (span.offset == 0) return {{Finding::kError, "base executable", "not a Windows executable"}};
    if (span.length > 0)
        return {{Finding::kError, "base executable",
                 "already carries " + std::to_string(span.length) +
                     " bytes behind its image (an archive, or a symbol table: use the stripped build)"}};
    return {};
}

std::vector<Finding> CheckPackage(std::shared_ptr<const uint8_t> bytes, size_t size) {
    std::vector<Finding> findings;
    PackageChecker(findings).Run(std::move(bytes), size);
    return findings;
}

bool HasErrors(const std::vector<Finding>& findings) {
    for (const Finding& f : findings)
        if (f.severity == Finding::kError) return true;
    return false;
}
