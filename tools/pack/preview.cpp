/*
 * Makes three PNG pictures from one deployment. Sizes taken from decoded pictures go to a layout
 * function first, then that layout and the pixels go to a render function. One cache serves the
 * whole run, so the launcher and both game windows share what has been decoded. Rendering ends
 * before writing starts: a missing or broken picture throws while none of the files has been
 * written.
 */
#include "preview.h"

#include <map>
#include <stdexcept>
#include <string>

#include "config/client_config.h"
#include "file_io.h"
#include "picture_codec.h"
#include "preview_layout.h"
#include "preview_render.h"

namespace fs = std::filesystem;

namespace {

// The deployment's pictures, each decoded once.
class PictureCache {
public:
    explicit PictureCache(CClientConfig& config) : config_(config) {}

    // The reference stays valid while the cache lives, because inserting into a std::map moves no
    // existing element. Callers rely on this: they keep a background or logo reference across
    // later calls.
    const Picture& Get(const std::string& name) {
        auto known = pictures_.find(name);
        if (known != pictures_.end()) return known->second;
        if (!config_.ReadMember(name.c_str())) throw std::runtime_error(name + " is missing");
        DecodedPicture decoded = DecodeMember(config_, name.c_str());
        if (decoded.result != DecodedPicture::kDecoded)
            throw std::runtime_error(name + " cannot be previewed: " + decoded.problem);
        return pictures_.emplace(name, std::move(decoded.picture)).first->second;
    }

private:
    CClientConfig& config_;
    std::map<std::string, Picture> pictures_;
};

// Link 3 with state "n" gives "config/3_n.png".
std::string ButtonPicture(int link, const char* state) {
    return "config/" + std::to_string(link) + "_" + state + ".png";
}

Picture Launcher(CClientConfig& config, PictureCache& pictures) {
    const Picture& background = pictures.Get("config/main1.png");
    LauncherLayout layout = LayOutLauncher(config.Links(), {background.width, background.height}, [&](int link) {
        const Picture& normal = pictures.Get(ButtonPicture(link, "n"));
        return PictureSize{normal.width, normal.height};
    });
    // RenderLauncher pairs pictures with layout.buttons by index, so this loop keeps that order.
    // The layout callback has already loaded each one, so these calls only look them up.
    std::vector<const Picture*> buttons;
    for (const LauncherLayout::Button& button : layout.buttons)
        buttons.push_back(&pictures.Get(ButtonPicture(button.link, "n")));
    return RenderLauncher(layout, background, buttons);
}

Picture GameWindow(CClientConfig& config, PictureCache& pictures, int width, int height, bool maximised) {
    const Picture& logo = pictures.Get("config/logo.png");
    GameWindowLayout layout = LayOutGameWindow(config, {logo.width, logo.height}, width, height, maximised);
    return RenderGameWindow(layout, pictures.Get("config/style.png"), logo);
}

}  // namespace

std::vector<fs::path> WritePreview(CClientConfig& config, const fs::path& folder, int width, int height) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) throw std::runtime_error("cannot make " + Shown(folder));

    PictureCache pictures(config);
    const std::pair<const char*, Picture> previews[] = {
        {"launcher.png", Launcher(config, pictures)},
        {"game-maximised.png", GameWindow(config, pictures, width, height, true)},
        {"game-normal.png", GameWindow(config, pictures, width, height, false)},
    };
    std::vector<fs::path> written;
    for (const auto& [name, picture] : previews) {
        written.push_back(folder / name);
        WriteWholeFile(written.back(), EncodePng(picture));
    }
    return written;
}
