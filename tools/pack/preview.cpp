/*
 * Renders each preview, writes it as a PNG and reports which were made and which were not, with
 * the reason. WritePreview first collects pairs of file name and function and runs them only in
 * its last loop, so a picture that cannot be made does not stop the others. They share one
 * PictureCache, whose pointers stay good only as long as the cache itself. Its Problem has an
 * answer only after Get has failed for that name.
 */
#include "preview.h"

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "config/client_config.h"
#include "file_io.h"
#include "game/game_layout.h"
#include "picture_codec.h"
#include "preview_layout.h"
#include "preview_render.h"
#include "server_list_preview.h"

namespace fs = std::filesystem;

namespace {

// The deployment's pictures, each decoded once; a missing or broken one
// is null, with the reason kept.
class PictureCache {
public:
    explicit PictureCache(CClientConfig& config) : config_(config) {}

    const Picture* Get(const std::string& name) {
        auto known = pictures_.find(name);
        // A failed decode is stored as well, so it is not tried again. Map entries do not move
        // when others are added, so pointers handed out earlier stay valid.
        if (known == pictures_.end()) known = pictures_.emplace(name, Decode(name)).first;
        return known->second ? &*known->second : nullptr;
    }
    // Why Get gave null.
    std::string Problem(const std::string& name) const {
        auto known = problems_.find(name);
        return known == problems_.end() ? "" : known->second;
    }

private:
    std::optional<Picture> Decode(const std::string& name) {
        // DecodeMember needs the member to be present; asking first also lets a missing picture be
        // told from a broken one.
        if (!config_.ReadMember(name.c_str())) {
            problems_[name] = name + " is missing";
            return std::nullopt;
        }
        DecodedPicture decoded = DecodeMember(config_, name.c_str());
        if (decoded.result != DecodedPicture::kDecoded) {
            problems_[name] = name + " cannot be decoded: " + decoded.problem;
            return std::nullopt;
        }
        // The move is needed: a member of a local is not moved on return by itself, and all the
        // pixels would be copied.
        return std::move(decoded.picture);
    }

    CClientConfig& config_;
    std::map<std::string, std::optional<Picture>> pictures_;
    std::map<std::string, std::string> problems_;
};

std::string ButtonPicture(int link, const char* state) {
    return "config/" + std::to_string(link) + "_" + state + ".png";
}

// A picture, or why it cannot be made.
struct Made {
    std::optional<Picture> picture;
    std::string why;
};

Made Launcher(CClientConfig& config, PictureCache& pictures) {
    const Picture* background = pictures.Get("config/main1.png");
    if (!background) return {std::nullopt, pictures.Problem("config/main1.png")};
    LauncherLayout layout = LayOutLauncher(config.Links(), {background->width, background->height}, [&](int link) {
        // A button without a usable picture is laid out with size 0 x 0 rather than left out, so
        // it still has an entry in the layout.
        const Picture* normal = pictures.Get(ButtonPicture(link, "n"));
        return normal ? PictureSize{normal->width, normal->height} : PictureSize{};
    });
    std::vector<const Picture*> buttons;
    // Kept parallel to layout.buttons, one entry for each, null where the picture is missing. The
    // cache already holds these from the layout pass.
    for (const LauncherLayout::Button& button : layout.buttons) buttons.push_back(pictures.Get(ButtonPicture(button.link, "n")));
    return {RenderLauncher(layout, *background, buttons), ""};
}

// The game window's pictures all come from the sprite sheet: without it
// none can be made. A missing logo is marked where it would be.
struct GameWindowPictures {
    const Picture* sheet;
    Picture logo;  // without pixels when the deployment lacks it
};

GameWindowLayout GameLayout(const CClientConfig& config, const GameWindowPictures& game, int width, int height,
                            bool maximised) {
    return LayOutGameWindow(config, {game.logo.width, game.logo.height}, width, height, maximised);
}

// The state the player opens the panel in: maximised, back from full
// screen, where the server-list button shows.
// Where the panel cannot be laid out at all (the native pack), that is the
// reason given, before any the deployment has.
Made ServerList(const CClientConfig& config, const GameWindowPictures& game, int width, int height,
                const std::string& noSheet) {
    std::optional<ServerListPanelLayout> panel = LayOutServerListPanel(config, {0, 0, width, height});
    if (!panel) return {std::nullopt, "only pack.exe lays out the server list panel (the system lays out its dialog)"};
    if (!game.sheet) return {std::nullopt, noSheet};
    GameWindowLayout layout = GameLayout(config, game, width, height, true);
    // The layout marks this button as appearing later; here full screen has already been left, so
    // it must be drawn.
    for (GameWindowLayout::Button& button : layout.buttons)
        if (button.type == kServerListButtonType) button.visibility = GameWindowLayout::kShown;
    Picture picture = RenderGameWindow(layout, *game.sheet, game.logo);
    AddServerListPanel(picture, *panel, *game.sheet, PanelSystemParts::kOutlined);
    return {std::move(picture), ""};
}

bool HasButton(const CClientConfig& config, int type) {
    // Image numbers start at 1: with 5 pictures, 5 counts but 0 and 6 do not. LayOutGameWindow
    // skips buttons by the same test, so a preview is offered only for a button it would make.
    for (const GameButtonItem& item : config.GameButtons())
        if (item.type == type && item.image >= 1 && size_t(item.image) <= config.GamePics().size()) return true;
    return false;
}

}  // namespace

PreviewFiles WritePreview(CClientConfig& config, const fs::path& folder, int width, int height) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) throw std::runtime_error("cannot make " + Shown(folder));

    PictureCache pictures(config);
    std::vector<std::pair<std::string, std::function<Made()>>> previews = {
        {"launcher.png", [&] { return Launcher(config, pictures); }},
    };
    const Picture* sheet = pictures.Get("config/style.png");
    const Picture* logo = pictures.Get("config/logo.png");
    const GameWindowPictures game{sheet, logo ? *logo : Picture()};
    auto gameWindow = [&](bool maximised) {
        // maximised is captured by value because it is gone once gameWindow returns; the rest are
        // WritePreview's own variables, which outlive the calls.
        return [&, maximised]() -> Made {
            if (!sheet) return {std::nullopt, pictures.Problem("config/style.png")};
            return {RenderGameWindow(GameLayout(config, game, width, height, maximised), *sheet, game.logo), ""};
        };
    };
    std::vector<std::pair<std::string, std::function<Made()>>> gamePictures = {
        {"game-maximised.png", gameWindow(true)},
        {"game-normal.png", gameWindow(false)},
    };
    if (HasButton(config, kServerListButtonType))
        gamePictures.push_back({"server-list.png", [&] {
                                    return ServerList(config, game, width, height, pictures.Problem("config/style.png"));
                                }});
    if (HasButton(config, kGmChatButtonType))
        gamePictures.push_back({"gm-chat.png", [&]() -> Made {
                                    if (!sheet) return {std::nullopt, pictures.Problem("config/style.png")};
                                    // Can be empty although a GM chat button exists: HasButton
                                    // accepts any record, while this layout needs a picture for
                                    // the first one.
                                    std::optional<GmChatLayout> chat = LayOutGmChat(config);
                                    if (!chat) return {std::nullopt, "[gamebutton1] names no picture for its close button"};
                                    return {RenderGmChat(*chat, *sheet), ""};
                                }});
    const std::string unsized = std::to_string(width) + " x " + std::to_string(height) +
                                " is not a picture's size (1 ... " + std::to_string(kLargestPreview) +
                                " each): give --size";
    // The launcher is not checked, as its size comes from its background. With a width of 0 and a
    // height of 600, each of these is listed with "0 x 600 is not a picture's size (1 ... 16384
    // each)".
    for (auto& [name, make] : gamePictures) {
        if (!IsPreviewSize(width, height))
            previews.push_back({name, [&] { return Made{std::nullopt, unsized}; }});
        else
            previews.push_back({name, std::move(make)});
    }

    PreviewFiles files;
    for (const auto& [name, make] : previews) {
        // Rendering happens here, one picture at a time, so a finished picture is released before
        // the next is made.
        Made made = make();
        if (!made.picture) {
            // A picture of an earlier preview in the folder would show a
            // window this deployment no longer makes.
            fs::remove(folder / name, error);
            files.notWritten.push_back({name, made.why});
            continue;
        }
        files.written.push_back(folder / name);
        // An exception from encoding or writing ends the whole run: files written so far stay in
        // the folder, but the caller gets no list of them.
        WriteWholeFile(files.written.back(), EncodePng(*made.picture));
    }
    return files;
}
