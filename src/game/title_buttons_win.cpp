// The title buttons: made once from the [gamebutton%d] sections, placed by
// the window's size and state at every relayout, shown and hidden by state.
#include "config/skin_image_win.h"
#include "game/game_dialog_win.h"
#include "game/layout_win.h"
#include "game/script_commands.h"

namespace {
constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE;
constexpr DWORD kCheckBoxStyle = WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX;

void Move(HWND window, const LayoutRect& r, BOOL repaint) {
    MoveWindow(window, r.left, r.top, r.Width(), r.Height(), repaint);
}
}  // namespace

bool CGameDialog::CreateTitleButtons(const CSkinImage& sheet) {
    const LayoutRect workArea = WorkArea();
    const auto& items = config_.GameButtons();
    const auto& pictures = config_.GamePics();
    for (size_t i = 0; i < items.size(); ++i) {
        const GameButtonItem& item = items[i];
        // A button naming no picture is not made; the ones after it are.
        if (item.image < 1 || size_t(item.image) > pictures.size()) continue;
        const GamePicItem& picture = pictures[size_t(item.image - 1)];
        LayoutPoint at = ButtonPositionAtCreation(item, workArea);
        if (item.type == kServerListButtonType) serverListButton_ = at;

        auto button = std::make_unique<CxSkinButton>();
        RECT place{at.x, at.y, at.x + picture.width, at.y + picture.height};
        if (!button->Create(item.title, kButtonStyle, place, Hwnd(), kTitleButtonCommandBase + UINT(item.type)))
            return false;
        // Normal, pressed and hover pictures, one below the other.
        ButtonPictures states = CutButtonPictures(sheet, picture);
        button->SetTag(BYTE(item.type));
        // One check box: the first type-18 button gets it.
        if (item.type == kCheckBoxButtonType && !checkBox_) {
            LayoutRect box = CheckBoxRectAtCreation(at, picture.height);
            checkBox_ = CreateWindowExW(0, L"BUTTON", L"", kCheckBoxStyle, box.left, box.top, box.Width(),
                                        box.Height(), Hwnd(), reinterpret_cast<HMENU>(UINT_PTR(kGameCheckBoxId)),
                                        GetModuleHandleW(nullptr), nullptr);
        }
        // The GM chat button stretches its pictures: its width follows the GM's name.
        button->ApplySkin(states.normal, states.pressed, states.hover, nullptr, nullptr, nullptr,
                          item.type == kGmChatButtonType ? 1 : 0, 0, 0);
        if (TitleButtonOpensLink(item, config_.Settings().linkSchemes)) button->SetLinkUrl(item.url);
        if (item.tips[0]) button->SetTipText(item.tips);
        button->SetCaptionColour(COLORREF(item.color));
        button->SetRecordIndex(int32_t(i));
        // Hidden until the page names the GM, and until the player has
        // been in full screen, respectively.
        if (item.type == kGmChatButtonType || (item.type == kServerListButtonType && !beenInFullScreen_))
            ShowWindow(button->Hwnd(), SW_HIDE);
        buttons_.push_back(std::move(button));
    }
    return true;
}

CxSkinButton* CGameDialog::FindButtonByType(int type) const {
    for (const auto& button : buttons_)
        if (button->GetTag() == type) return button.get();
    return nullptr;
}

void CGameDialog::Relayout() {
    // Full screen shows the page alone over the whole screen: page script
    // (a new title, the GM's name) changes only what it records, and
    // leaving full screen lays the window out with it. Minimised, the
    // window is a taskbar button: the page keeps its size (a page squeezed
    // to nothing would get a viewport without height, and a resize on the
    // way back), and restoring lays the window out again.
    if (fullScreen_ || IsIconic(Hwnd())) return;
    const LayoutRect window = WindowRect();
    bool checkBoxPlaced = false;
    for (const auto& button : buttons_) {
        const GameButtonItem& item = config_.GameButtons()[size_t(button->GetRecordIndex())];
        LayoutPoint at = ButtonPosition(item, window.Width(), maximised_, pieces_);
        MoveWindow(button->Hwnd(), at.x, at.y, item.width, item.height, FALSE);
        if (item.type == kCheckBoxButtonType && checkBox_ && !checkBoxPlaced) {
            Move(checkBox_, CheckBoxRect(at), FALSE);
            checkBoxPlaced = true;
        }
    }
    if (browser_) Move(browser_->Hwnd(), PageRect(window.Width(), window.Height(), maximised_, pieces_), TRUE);
    InvalidateRect(Hwnd(), nullptr, TRUE);
    UpdateWindow(Hwnd());
}

void CGameDialog::ShowTitleButtons(bool show) {
    for (const auto& button : buttons_) ShowWindow(button->Hwnd(), show ? SW_SHOWNORMAL : SW_HIDE);
    // The GM chat button waits for the page to name the GM.
    if (show && gmButtonWaiting_)
        if (CxSkinButton* gm = FindButtonByType(kGmChatButtonType)) ShowWindow(gm->Hwnd(), SW_HIDE);
}
