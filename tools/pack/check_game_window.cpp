// Checks of the game window: the sprite sheet and the pieces and buttons
// it must hold, the logo, and where buttons, logo and title land in the
// title band; the buttons and keys a player needs; the servers and the
// log-out address of the server list panel.
#include <cctype>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "app/start_phase.h"
#include "browser/login_host.h"
#include "check_context.h"
#include "game/game_layout.h"
#include "game/script_commands.h"
#include "game/side_window_rules.h"
#include "game/shortcut_table.h"
#include "support/web_address.h"

namespace {

// Indexes count from 0 and sections from 1, so index 0 gives "gamebutton1".
std::string ButtonSection(size_t index) { return Numbered("gamebutton%d", int(index) + 1); }


std::string SizeText(int64_t width, int64_t height) { return std::to_string(width) + "x" + std::to_string(height); }

// One pass over the game window's settings. Each step adds its findings to check_, and the steps
// share what earlier ones worked out: which pictures are used, the frame pieces and the
// server-list button.
class GameWindowCheck {
public:
    explicit GameWindowCheck(CheckContext& check) : check_(check), config_(check.config) {}

    // The order matters. The first two steps fill usedPictures_, which CheckPiecesInsideSheet goes
    // through, and pieces_ must be set before CheckButtonPlaces and CheckTitleBand take the band's
    // height from it. Without a sheet only the test against it is skipped; a null logo is passed
    // on, and CheckTitleBand leaves it out.
    void Run() {
        CheckPictureNumbers();
        CheckSideWindowPictures();
        const Picture* sheet = check_.Decoded("config/style.png", "the game window's sprite sheet");
        const Picture* logo = check_.Decoded("config/logo.png", "the game window's logo");
        if (sheet) CheckPiecesInsideSheet(*sheet);
        pieces_ = FramePiecesFrom(config_.EdgeImages(), config_.GamePics());
        CheckButtonPlaces();
        CheckButtonKeysAndLinks();
        CheckButtonSet();
        CheckMenus();
        CheckShortcutConflicts();
        CheckTitleBand(logo);
        CheckCacheConfirmation();
        CheckServerList();
    }

private:
    // Frame pieces and buttons name [gamePic%d] sections by number.
    void CheckPictureNumbers() {
        const int pictures = int(config_.GamePics().size());
        const std::string range = " names no [gamePic%d] section (picCount is " + std::to_string(pictures) + ")";
        for (int n = kTopLeft; n <= kBottomRight; ++n) {
            // A new map entry starts at 0 and becomes 1, as a frame piece needs one picture. Only
            // numbers that name a section get into the map, because CheckPiecesInsideSheet uses
            // them as indexes without testing them again.
            if (std::optional<int> number = PiecePictureNumber(config_.EdgeImages(), size_t(pictures), n))
                usedPictures_[*number] = std::max(usedPictures_[*number], 1);
            else
                check_.Error(Where("global", Numbered("edgeImage%d", n)),
                             std::to_string(config_.EdgeImages()[size_t(n - 1)]) + range +
                                 ": the game window would lack a frame piece");
        }
        const auto& buttons = config_.GameButtons();
        for (size_t i = 0; i < buttons.size(); ++i) {
            int number = buttons[i].image;
            // With five sections 1 to 5 pass, while 0 and 6 are errors. A section shared with a
            // frame piece goes up from 1 to 3, so the larger need is the one tested.
            if (number < 1 || number > pictures)
                check_.Error(Where(ButtonSection(i), "image"),
                             std::to_string(number) + range + ": the button would not be made");
            else
                usedPictures_[number] = 3;  // normal, pressed, hover
        }
    }

    // The side windows take pictures by place, not by type: the GM chat
    // window's close button is made from the first [gamebutton%d] and only
    // a close button (type 5) hides the window; the server list's switch
    // button always takes [gamePic18].
    void CheckSideWindowPictures() {
        const auto& buttons = config_.GameButtons();
        // The index of the first button of a type that is really made; a button without a picture
        // opens no window and so does not count.
        auto firstMade = [&](int type) -> std::optional<size_t> {
            for (size_t i = 0; i < buttons.size(); ++i)
                if (Made(buttons[i]) && buttons[i].type == type) return i;
            return std::nullopt;
        };
        // A GM chat button was found, so the list has at least one button and buttons[0] exists.
        if (std::optional<size_t> gmChat = firstMade(kGmChatButtonType); gmChat && buttons[0].type != kCloseButtonType)
            check_.Error(Where(ButtonSection(0), "type"),
                         std::to_string(buttons[0].type) + ": the GM chat window (opened by [" +
                             ButtonSection(*gmChat) +
                             "]) makes its close button from the first [gamebutton%d], and only a close button (type "
                             "5) hides the window: with any other type the chat window cannot be closed; make "
                             "[gamebutton1] the close button");
        if (std::optional<size_t> serverList = firstMade(kServerListButtonType)) {
            // Kept even when the picture is missing; CheckPiecesInsideSheet uses it to explain why
            // [gamePic18] is needed although no button may name it.
            serverListButton_ = *serverList;
            // With 17 sections this is an error and nothing is entered in usedPictures_, since the
            // sheet test would then index past the end of the list. With 18 the section is entered
            // with three pictures.
            if (config_.GamePics().size() < kServerSwitchPicture)
                check_.Error(Where("global", "picCount"),
                             std::to_string(config_.GamePics().size()) +
                                 ": the server list's switch button always takes the pictures of [gamePic18], so "
                                 "with fewer pieces it shows unskinned; add [gamePic18] (and raise picCount)");
            else
                usedPictures_[int(kServerSwitchPicture)] = 3;
        }
    }

    void CheckPiecesInsideSheet(const Picture& sheet) {
        // The map has one entry per section, so a picture shared by several buttons is reported
        // once.
        for (const auto& [number, pictures] : usedPictures_) {
            const GamePicItem& pic = config_.GamePics()[size_t(number - 1)];
            // In 64 bits: the settings may hold any 32-bit values.
            int64_t bottom = pic.PictureTop(pictures - 1) + int64_t(pic.height);
            // Picks the first key that explains the fault. The start is tested before the size: in
            // a sheet 100 wide, x 100 is blamed on "x", but x 90 with width 20 ends at 110 and is
            // blamed on "width". "interval" comes last, when the first picture fits but the last
            // of the row does not.
            const char* key = pic.x < 0 || pic.x >= sheet.width   ? "x"
                              : pic.y < 0 || pic.y >= sheet.height ? "y"
                              : pic.width <= 0 || int64_t(pic.x) + pic.width > sheet.width ? "width"
                              : pic.height <= 0 || int64_t(pic.y) + pic.height > sheet.height ? "height"
                              : bottom > sheet.height ? "interval"
                                                      : nullptr;
            if (key)
                check_.Error(Where(Numbered("gamePic%d", number), key),
                             "its " + std::to_string(pictures) + " picture(s) do not lie inside config/style.png (" +
                                 SizeText(sheet.width, sheet.height) + ")" +
                                 (serverListButton_ && number == int(kServerSwitchPicture)
                                      ? ": the server list's switch button takes them, whatever the buttons name"
                                      : ""));
        }
    }

    // Buttons count from the right edge (the server-list button from the
    // left) and should stay in the title band, in the smallest window too.
    void CheckButtonPlaces() {
        const GlobalSettings& s = config_.Settings();
        // The height buttons must stay within. A button 20 high at y 15 ends at 35 and so reaches
        // out of a band 30 high. That sum is taken in 64 bits, as y may be any 32-bit value.
        const int band = pieces_.H(kTop);
        const auto& buttons = config_.GameButtons();
        for (size_t i = 0; i < buttons.size(); ++i) {
            const GameButtonItem& item = buttons[i];
            if (!Made(item)) continue;
            const std::string where = Where(ButtonSection(i), "x");
            // A button gets at most one warning about x. Its place in the smallest window is only
            // worked out when x is negative and minGameWidth is at least 1, so a wrong sign or a
            // bad width is not reported a second time here.
            if (item.type == kServerListButtonType) {
                if (item.x < 0)
                    check_.Warn(where, std::to_string(item.x) +
                                           ": the server-list button counts from the left edge, so it lies outside");
            } else if (item.x >= 0) {
                check_.Warn(where, std::to_string(item.x) +
                                       ": buttons count from the right edge, so 0 or more lies outside (write it "
                                       "negative)");
            } else if (s.minGameWidth >= 1 && ButtonPosition(item, s.minGameWidth, false, pieces_).x < 0) {
                // (a smallest width below 1 is an error of its own)
                check_.Warn(where, std::to_string(item.x) + " lies beyond the left edge of the smallest window (" +
                                       "minGameWidth " + std::to_string(s.minGameWidth) + ")");
            }
            // A title band without height is reported at its piece; each button need not say it again.
            if (band >= 1 && (item.y < 0 || int64_t(item.y) + item.height > band))
                check_.Warn(Where(ButtonSection(i), "y"),
                            std::to_string(item.y) + ": the button (" + std::to_string(item.height) +
                                " high) reaches out of the title band (" + std::to_string(band) + " high)");
        }
    }

    void CheckButtonKeysAndLinks() {
        const auto& buttons = config_.GameButtons();
        for (size_t i = 0; i < buttons.size(); ++i) {
            const GameButtonItem& item = buttons[i];
            // The table is bound from this button alone, so no other button or menu can hide what
            // its type does. Numbers outside 1 to 12 get no warning here.
            if (item.shortCut >= 1 && item.shortCut <= 12 &&
                ShortcutTable::Bind({item}, {}).Slot(item.shortCut) == GameAction::kNone)
                check_.Warn(Where(ButtonSection(i), "shortCut"),
                            "a button of type " + std::to_string(item.type) + " binds no key");
            // An empty url is handled first, so a link button without one gets this warning and
            // not the one about schemes too. A service button is tested for an empty url only.
            if ((item.type == kLinkButtonType || item.type == kServiceButtonType) && !item.url[0])
                check_.Warn(Where(ButtonSection(i), "url"), "empty: the button opens nothing");
            else if (item.type == kLinkButtonType && !TitleButtonOpensLink(item, config_.Settings().linkSchemes))
                check_.Warn(Where(ButtonSection(i), "url"),
                            "the link button opens only http, https or a scheme listed in linkSchemes: it opens nothing");
        }
    }

    // The window finds its buttons by type: a second of a type it looks up
    // is never reached; some types a player needs.
    void CheckButtonSet() {
        std::map<int, size_t> firstOfType;
        const auto& buttons = config_.GameButtons();
        for (size_t i = 0; i < buttons.size(); ++i) {
            // A button that is not made counts as absent: a close button without a picture still
            // leads to the warning about a missing one.
            if (!Made(buttons[i])) continue;
            int type = buttons[i].type;
            // emplace leaves an existing entry alone, so the map keeps the first index of each
            // type and the warning can name that section.
            auto [first, isFirst] = firstOfType.emplace(type, i);
            // Types left out of this set, such as link buttons, may occur more than once without a
            // warning.
            static const std::set<int> lookedUp = {kMaximiseButtonType, kRestoreButtonType, kServiceButtonType,
                                                   kGmChatButtonType,   kRefreshButtonType, kCheckBoxButtonType};
            if (!isFirst && lookedUp.count(type))
                check_.Warn(Where(ButtonSection(i), "type"),
                            "a second button of type " + std::to_string(type) + ": the window only uses the first ([" +
                                ButtonSection(first->second) + "])");
        }
        auto has = [&](int type) { return firstOfType.count(type) > 0; };
        bool closeMenu = false;
        for (const MenuItem& menu : config_.Menus()) closeMenu |= menu.type == 1;
        if (!has(kCloseButtonType) && !closeMenu)
            check_.Warn(Where("global", "gameButtonCount"),
                        "no close button (type 5) and no close shortcut ([menu%d] type 1): the player cannot close "
                        "the game window");
        // True only when exactly one of the two is there; having both or neither gives no warning.
        if (has(kMaximiseButtonType) != has(kRestoreButtonType))
            check_.Warn(Where("global", "gameButtonCount"),
                        std::string("a ") + (has(kMaximiseButtonType) ? "maximise" : "restore") +
                            " button without its partner (types 6 and 10): one state has no button to leave it");
        if (!has(kServerListButtonType))
            check_.Warn(Where("global", "gameButtonCount"),
                        "no server-list button (type 13): the account name, drawn left of it, is out of sight");
    }

    void CheckMenus() {
        const auto& menus = config_.Menus();
        for (size_t i = 0; i < menus.size(); ++i) {
            const std::string section = Numbered("menu%d", int(i) + 1);
            if (config_.GetSectionSize(section.c_str()) < 0) continue;  // reported as absent
            // A copy on key 1 shows whether the type binds anything at all, which separates the
            // two faults. Type 7 on key 3 fails even on key 1, so "type" is blamed; type 1 on key
            // 13 passes here and fails with its own number, so "shortCut" is blamed.
            MenuItem anyKey = menus[i];
            anyKey.shortCut = 1;
            if (ShortcutTable::Bind({}, {anyKey}).Slot(1) == GameAction::kNone)
                check_.Warn(Where(section, "type"), std::to_string(menus[i].type) +
                                                        " binds nothing: 1 close, 2 clear the cache, 3 full screen");
            else if (ShortcutTable::Bind({}, {menus[i]}).Slot(menus[i].shortCut) == GameAction::kNone)
                check_.Warn(Where(section, "shortCut"), std::to_string(menus[i].shortCut) +
                                                            " binds no key: 1 ... 12 are F1 ... F12, 9 is Alt+D");
        }
    }

    // A function key bound by two sections does one thing: the later
    // binding pass takes it (menus bind after buttons), while a button's
    // tip may still name the key.
    void CheckShortcutConflicts() {
        std::map<int, std::vector<std::string>> binders;  // shortcut -> sections, in binding order
        const auto& buttons = config_.GameButtons();
        // Each button is bound alone, so the map also holds those whose key a later section takes
        // over. Sections that bind nothing are left out.
        for (size_t i = 0; i < buttons.size(); ++i)
            if (ShortcutTable::Bind({buttons[i]}, {}).Slot(buttons[i].shortCut) != GameAction::kNone)
                binders[buttons[i].shortCut].push_back(ButtonSection(i));
        const auto& menus = config_.Menus();
        for (size_t i = 0; i < menus.size(); ++i)
            if (ShortcutTable::Bind({}, {menus[i]}).Slot(menus[i].shortCut) != GameAction::kNone)
                binders[menus[i].shortCut].push_back(Numbered("menu%d", int(i) + 1));
        // Bound from everything together, this table shows which action each key ends up with.
        const ShortcutTable table = ShortcutTable::Bind(buttons, menus);
        for (const auto& [shortCut, sections] : binders) {
            if (sections.size() < 2) continue;
            std::string named;
            for (const std::string& section : sections) named += std::string(named.empty() ? "[" : ", [") + section + "]";
            // The binder whose action the slot ended with.
            std::string winner;
            std::set<GameAction> actions;
            for (const std::string& section : sections) {
                bool menu = section.rfind("menu", 0) == 0;
                // Turns the name back into an index by skipping the 4 letters of "menu" or the 10
                // of "gamebutton": "gamebutton12" gives 12 and so index 11. The two lengths must
                // follow the names put into binders above.
                size_t index = size_t(std::stoi(section.substr(menu ? 4 : 10)) - 1);
                GameAction action = menu ? ShortcutTable::Bind({}, {menus[index]}).Slot(shortCut)
                                         : ShortcutTable::Bind({buttons[index]}, {}).Slot(shortCut);
                actions.insert(action);
                // Later matches overwrite earlier ones, so among sections with the winning action
                // the last in binding order is named.
                if (action == table.Slot(shortCut)) winner = section;
            }
            if (actions.size() < 2) continue;  // both do the same
            // If [gamebutton2] and [menu1] both bind key 5 to different actions, the warning
            // stands at [menu1], speaks of F5 and names [menu1] as the winner. The boss key's slot
            // is the one not named after a function key.
            const std::string key = shortCut == ShortcutTable::kBossKeySlot ? "Alt+D" : "F" + std::to_string(shortCut);
            check_.Warn(Where(sections.back(), "shortCut"),
                        key + " is bound by " + named + ": it does only what [" + winner +
                            "] does (menus bind after buttons), whatever the others' tips say");
        }
    }

    void CheckTitleBand(const Picture* logo) {
        const GlobalSettings& s = config_.Settings();
        const int band = pieces_.H(kTop);
        if (band < 1) return;  // reported at the top piece
        // Only the left, upper and lower edges are tested. A logo 40 high at logy 10 ends at 50
        // and reaches out of a band 45 high. "logx" is blamed when it is negative, otherwise
        // "logy".
        if (logo && (s.logx < 0 || s.logy < 0 || int64_t(s.logy) + logo->height > band))
            check_.Warn(Where("global", s.logx < 0 ? "logx" : "logy"), "the logo (" + SizeText(logo->width, logo->height) + ") at " +
                                                     std::to_string(s.logx) + ", " + std::to_string(s.logy) +
                                                     " reaches out of the title band (" + std::to_string(band) +
                                                     " high)");
        // The size comes before the place: a rectangle without width or height shows no title
        // wherever it lies, so only its size is reported.
        if (s.titleWidth < 1 || s.titleHeight < 1)
            check_.Warn(Where("global", s.titleWidth < 1 ? "titleWidth" : "titleHeight"),
                        "the title rectangle is " + SizeText(s.titleWidth, s.titleHeight) + ": no title is shown");
        else if (s.titlex < 0 || s.titley < 0 || int64_t(s.titley) + s.titleHeight > band)
            check_.Warn(Where("global", s.titlex < 0 ? "titlex" : "titley"),
                        "the title rectangle reaches out of the title band (" + std::to_string(band) + " high)");
    }

    // Cache clearing asks first, with these texts.
    void CheckCacheConfirmation() {
        // The texts matter only if something can clear the cache; one button or one menu entry of
        // type 2 is enough.
        bool clears = false;
        for (const GameButtonItem& item : config_.GameButtons()) clears |= item.type == kClearCacheButtonType;
        for (const MenuItem& menu : config_.Menus()) clears |= menu.type == 2;
        if (!clears) return;
        const GlobalSettings& s = config_.Settings();
        if (!s.clearFlashTitle[0])
            check_.Warn(Where("global", "clearFlashTitle"), "empty: the cache-clearing confirmation has no caption");
        if (!s.clearFlashMsg[0])
            check_.Warn(Where("global", "clearFlashMsg"), "empty: the cache-clearing confirmation asks nothing");
    }

    // The server list panel: an entry's switch navigates the game page to
    // its url and puts its name in the title; the log-out link ends the
    // window and starts the program again with logoutUrl as its argument.
    void CheckServerList() {
        const GlobalSettings& s = config_.Settings();
        const auto& servers = config_.Servers();
        const std::string marker = LoginPageMarker(s.loginHost);
        for (size_t i = 0; i < servers.size(); ++i) {
            const std::string section = Numbered("server%d", int(i) + 1);
            if (config_.GetSectionSize(section.c_str()) < 0) continue;  // reported as absent
            const ServerItem& server = servers[i];
            if (server.name.empty())
                check_.Warn(Where(section, "name"),
                            "empty: the entry is blank in the server list, and a switch to it names no server");
            // The continue below keeps an empty address to this one warning; both tests after it
            // would fail for it as well.
            if (server.url.empty()) {
                check_.Warn(Where(section, "url"), "empty: a switch to this server opens no game page, and the "
                                                   "page stays black with the refresh button disabled");
                continue;
            }
            if (!IsWebAddress(server.url))
                check_.Warn(Where(section, "url"),
                            "not an http:// or https:// address: a switch to this server opens no game page");
            // Independent of the test before it: an address of the wrong kind that also lacks the
            // marker gets both warnings.
            if (server.url.find(marker) == std::string::npos)
                check_.Warn(Where(section, "url"),
                            "does not contain \"" + marker +
                                "\" (the login host: loginHost, or the build setting): the game window shows a page only once "
                                "an address with it has completed, so after a switch to this server the page "
                                "stays black and the refresh button disabled");
        }

        const std::string& logout = s.logoutUrl;
        if (!logout.empty()) {
            const std::string where = Where("global", "logoutUrl");
            if (!IsWebAddress(logout))
                check_.Warn(where, "not an http:// or https:// address: the restarted launcher's web area opens no "
                                   "login page");
            // A length of exactly kMostStartUrlLength still passes.
            if (logout.size() > kMostStartUrlLength)
                check_.Warn(where, std::to_string(logout.size()) + " bytes: the restarted launcher takes at most " +
                                       std::to_string(kMostStartUrlLength) +
                                       " and opens its configured login page instead");
            // An address such as "a b" would arrive as two arguments, "a" and "b", and a quotation
            // mark would be taken as quoting.
            if (logout.find_first_of(" \t\"") != std::string::npos)
                check_.Warn(where, "holds a blank or quotation mark: it follows the program unquoted on the "
                                   "restarted program's command line, which splits or changes it");
            // A firstUrl of up to two characters is treated like an unset one and gives no
            // warning.
            if (std::strlen(s.firstUrl) > 2)
                check_.Warn(where, "ignored: with firstUrl set the restarted program opens the game window there, "
                                   "so log-out leads straight back into the game");
        }

        bool panelOpens = false;
        for (const GameButtonItem& item : config_.GameButtons())
            panelOpens |= Made(item) && item.type == kServerListButtonType;
        // Without the button, servers and a log-out address are each reported as out of reach.
        // With it, a missing log-out address is only a note, and only when there are servers to
        // list.
        if (!panelOpens) {
            if (!servers.empty())
                check_.Warn(Where("global", "serverCount"),
                            std::to_string(servers.size()) +
                                " servers, but no server-list button (type 13): the panel offering them never opens");
            if (!logout.empty())
                check_.Warn(Where("global", "logoutUrl"),
                            "no server-list button (type 13): the panel with the log-out link never opens");
        } else if (!servers.empty() && logout.empty()) {
            check_.Note(Where("global", "logoutUrl"), "empty: the server list's log-out link does nothing");
        }
    }

    // The lower bound is tested first, so a negative number never reaches the cast to size_t,
    // which would turn it into a huge one.
    bool Made(const GameButtonItem& item) const {
        return item.image >= 1 && size_t(item.image) <= config_.GamePics().size();
    }

    CheckContext& check_;
    CClientConfig& config_;
    // Filled by Run once the picture numbers are checked; the steps before that must not read it.
    FramePieces pieces_;
    std::map<int, int> usedPictures_;  // [gamePic%d] number -> pictures used
    // Index of the first server-list button that is made, empty when there is none.
    std::optional<size_t> serverListButton_;
    // The [gamePic%d] number of the server list's switch button (the panel takes its index from 0).
    static constexpr size_t kServerSwitchPicture = kServerListSwitchPicture + 1;
};

}  // namespace

// The object lives for this one call, so usedPictures_ and serverListButton_ start empty for each
// deployment checked.
void CheckGameWindow(CheckContext& check) { GameWindowCheck(check).Run(); }
