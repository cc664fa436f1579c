#include "preview_layout.h"

#include <set>

#include "launcher/launcher_rules.h"
#include "game/side_window_rules.h"
#include "skin/skin_button_rules.h"

namespace {
LayoutRect FromScreenRect(const ScreenRect& r) { return {r.left, r.top, r.right, r.bottom}; }
LayoutRect Sized(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }
LayoutRect FirstPicture(const GamePicItem& pic) { return Sized(pic.x, pic.PictureTop(0), pic.width, pic.height); }
// A colour of the settings: 0x00BBGGRR, as the system's colour values.
Rgba FromSetting(int32_t colour) {
    return {uint8_t(colour & 0xFF), uint8_t((colour >> 8) & 0xFF), uint8_t((colour >> 16) & 0xFF), 255};
}
}  // namespace

LauncherLayout LayOutLauncher(const std::vector<LinkItem>& links, PictureSize background,
                              const std::function<PictureSize(int link)>& normalPicture) {
    LauncherLayout layout;
    layout.window = Sized(0, 0, background.width, background.height);
    for (size_t i = 0; i < links.size(); ++i) {
        const LinkItem& link = links[i];
        const int number = int(i + 1);
        if (link.type >= LinkItem::kUrlButton && link.type <= LinkItem::kCloseButton) {
            PictureSize picture = normalPicture(number);
            layout.buttons.push_back({number, FromScreenRect(LinkButtonRect(link, picture.width, picture.height))});
        } else if (link.type == LinkItem::kWebArea) {
            layout.webAreas.push_back(FromScreenRect(LinkWebAreaRect(link)));
        }
    }
    return layout;
}

namespace {

// Which buttons the player sees when the window first shows in a state:
// set-up hides the server-list button (until full screen has been left)
// and the GM chat button (until the page names the GM); maximising hides
// the first maximise button, restoring the first restore button.
GameWindowLayout::Visibility VisibilityAtFirst(int type, bool maximised, bool firstOfItsType) {
    if (type == kServerListButtonType || type == kGmChatButtonType) return GameWindowLayout::kLater;
    if (firstOfItsType && type == (maximised ? kMaximiseButtonType : kRestoreButtonType))
        return GameWindowLayout::kOtherState;
    return GameWindowLayout::kShown;
}

}  // namespace

GameWindowLayout LayOutGameWindow(const CClientConfig& config, PictureSize logo, int width, int height,
                                  bool maximised) {
    const GlobalSettings& s = config.Settings();
    const std::vector<GamePicItem>& pictures = config.GamePics();
    const FramePieces pieces = FramePiecesFrom(config.EdgeImages(), pictures);
    GameWindowLayout layout;
    layout.width = width;
    layout.height = height;
    layout.maximised = maximised;

    for (const PieceDestination& piece : FrameLayout(pieces, width, height, maximised))
        if (std::optional<int> number = PiecePictureNumber(config.EdgeImages(), pictures.size(), piece.piece))
            layout.frame.push_back({FirstPicture(pictures[size_t(*number - 1)]), piece.rect});

    // Buttons are made over the work area (the maximised window's) and then
    // placed by the window's size and state; one naming no picture is not made.
    const LayoutRect workArea = Sized(0, 0, width, height);
    int accountBoxEnd = 0;  // the server-list button's configured x, 0 without one
    std::set<int> typesSeen;
    const auto& items = config.GameButtons();
    for (size_t i = 0; i < items.size(); ++i) {
        const GameButtonItem& item = items[i];
        if (item.image < 1 || size_t(item.image) > pictures.size()) continue;
        if (item.type == kServerListButtonType) accountBoxEnd = ButtonPositionAtCreation(item, workArea).x;
        const bool first = typesSeen.insert(item.type).second;
        LayoutPoint at = ButtonPosition(item, width, maximised, pieces);
        const LayoutRect source = FirstPicture(pictures[size_t(item.image - 1)]);
        const LayoutRect place = Sized(at.x, at.y, item.width, item.height);
        // The title buttons keep no focus margin.
        const LayoutRect captionBox{place.left + CaptionInset(0), place.top, place.right - CaptionInset(0), place.bottom};
        layout.buttons.push_back({i, item.type, {source, place}, VisibilityAtFirst(item.type, maximised, first), false,
                                  item.title, FromSetting(item.color), captionBox});
        if (item.type == kCheckBoxButtonType && !layout.checkBox) layout.checkBox = CheckBoxRect(at);
    }

    layout.page = PageRect(width, height, maximised, pieces);
    layout.logo = Sized(s.logx, s.logy, logo.width, logo.height);
    layout.title = TitleRect(s);
    layout.titleText = s.title;
    layout.titleColour = FromSetting(s.titleColor);
    layout.accountName = AccountNameRect(s, accountBoxEnd);
    return layout;
}

std::optional<GmChatLayout> LayOutGmChat(const CClientConfig& config) {
    const auto& items = config.GameButtons();
    const auto& pictures = config.GamePics();
    if (items.empty() || items.front().image < 1 || size_t(items.front().image) > pictures.size()) return {};
    const GameButtonItem& item = items.front();
    const GamePicItem& picture = pictures[size_t(item.image - 1)];
    GmChatLayout layout;
    LayoutPoint size = GmChatWindowSize();
    layout.width = size.x;
    layout.height = size.y;
    layout.page = GmChatPageRect();
    LayoutRect close = GmChatCloseButtonRect(item, picture);
    layout.close = {FirstPicture(picture), close};
    layout.closeCaption = item.title;
    layout.closeCaptionColour = FromSetting(item.color);
    layout.closeCaptionBox = {close.left + CaptionInset(0), close.top, close.right - CaptionInset(0), close.bottom};
    // The window writes its title from (10, 10).
    layout.title = {10, 10, layout.width, layout.page.top};
    layout.titleColour = FromSetting(config.Settings().titleColor);
    return layout;
}
