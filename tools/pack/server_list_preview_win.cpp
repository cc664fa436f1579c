/*
 * Lays out the server list panel by letting Windows create its dialog template, then paints that
 * panel into a picture of the game window. Layout reads each control's rectangle from the dialog
 * and destroys it, so what goes on to painting is plain numbers and a caption. Painting builds the
 * panel in a picture of its own, in panel coordinates, and copies it over the game window last.
 * The panel's own pixels are opaque, while the system-drawn parts become transparent or outlined
 * as the caller chooses.
 */
#include "server_list_preview.h"

#include <windows.h>

#include <algorithm>

#include "game/game_layout.h"
#include "game/side_window_rules.h"
#include "platform/handles.h"
#include "res/resource.h"
#include "preview_render.h"
#include "skin/skin_button_rules.h"
#include "system_text.h"

namespace {

// FALSE leaves each message to the dialog manager's default handling, which is enough for a dialog
// that exists just to be measured.
INT_PTR CALLBACK NothingToDo(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The control's rectangle in the dialog's client coordinates. GetWindowRect gives screen
// coordinates, so both corners (2 points) are mapped from the screen (nullptr) to the dialog.
LayoutRect ChildPlace(HWND dialog, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return {int(r.left), int(r.top), int(r.right), int(r.bottom)};
}

// `from` of `sheet` stretched to width x height by StretchBlt in a memory
// DC's default mode, as the skinned button draws a stretched picture.
Picture StretchedBySystem(const Picture& sheet, const LayoutRect& from, int width, int height) {
    Picture result(std::max(width, 0), std::max(height, 0));
    // An empty source or target leaves nothing to stretch, and the bitmaps below need sizes above
    // zero.
    if (width <= 0 || height <= 0 || from.Width() <= 0 || from.Height() <= 0) return result;
    auto section = [](HDC dc, int w, int h, void** bits) {
        BITMAPINFO info{};
        // The negative height makes the bitmap top-down, so row 0 is the top row as in a Picture.
        // At 32 bits a pixel the rows have no padding, which the plain offset arithmetic below
        // relies on.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        return UniqueGdiObject(CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits, nullptr, 0));
    };
    UniqueMemoryDc sourceDc(CreateCompatibleDC(nullptr)), targetDc(CreateCompatibleDC(nullptr));
    void* sourceBits = nullptr;
    void* targetBits = nullptr;
    UniqueGdiObject source = section(sourceDc.Get(), from.Width(), from.Height(), &sourceBits);
    UniqueGdiObject target = section(targetDc.Get(), width, height, &targetBits);
    if (!source || !target || !sourceBits || !targetBits) return result;
    auto* in = static_cast<uint8_t*>(sourceBits);
    for (int y = 0; y < from.Height(); ++y)
        for (int x = 0; x < from.Width(); ++x) {
            // A source rectangle may reach past the sheet: the pixels out there are taken as zero
            // instead of being read.
            Rgba p = sheet.Contains(from.left + x, from.top + y) ? sheet.At(from.left + x, from.top + y) : Rgba{};
            uint8_t* q = in + 4 * (size_t(y) * size_t(from.Width()) + size_t(x));
            // A 32-bit DIB stores blue first, so red and blue change places here and again on the
            // way back.
            q[0] = p.b, q[1] = p.g, q[2] = p.r, q[3] = p.a;
        }
    {
        SelectedObject selectedSource(sourceDc.Get(), source.Get());
        SelectedObject selectedTarget(targetDc.Get(), target.Get());
        StretchBlt(targetDc.Get(), 0, 0, width, height, sourceDc.Get(), 0, 0, from.Width(), from.Height(), SRCCOPY);
        // GDI may batch its calls, so the copy has to be flushed before the program reads the
        // bitmap's memory itself.
        GdiFlush();
    }
    const auto* out = static_cast<const uint8_t*>(targetBits);
    for (size_t i = 0; i < result.pixels.size(); ++i)
        result.pixels[i] = {out[4 * i + 2], out[4 * i + 1], out[4 * i], out[4 * i + 3]};
    return result;
}

}  // namespace

std::optional<ServerListPanelLayout> LayOutServerListPanel(const CClientConfig& config, const LayoutRect& workArea) {
    const auto& items = config.GameButtons();
    // Images are numbered from 1: with 3 pictures, 1 to 3 are accepted, while 0 and 4 do not count
    // as a server-list button.
    auto serverList = std::find_if(items.begin(), items.end(), [&](const GameButtonItem& item) {
        return item.type == kServerListButtonType && item.image >= 1 && size_t(item.image) <= config.GamePics().size();
    });
    // The switch picture is an index from 0, so the list must be longer than that index.
    if (serverList == items.end() || config.GamePics().size() <= kServerListSwitchPicture) return {};
    // The system lays the template out; hidden, and gone again at once.
    HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_SERVER_LIST), nullptr,
                                     &NothingToDo, 0);
    if (!dialog) return {};
    ServerListPanelLayout layout;
    RECT client{};
    GetClientRect(dialog, &client);
    // A client rectangle starts at 0,0, so its right and bottom are the panel's width and height.
    LayoutPoint at = ServerListPanelPosition(ButtonPositionAtCreation(*serverList, workArea), int(client.right));
    layout.panel = {at.x, at.y, at.x + int(client.right), at.y + int(client.bottom)};
    const GamePicItem& picture = config.GamePics()[kServerListSwitchPicture];
    // The button's place is relative to the panel, not to the game window; painting adds the
    // panel's position when it copies the finished panel.
    LayoutRect button = ChildPlace(dialog, IDC_SERVER_SWITCH);
    layout.switchButton = {{picture.x, picture.PictureTop(0), picture.x + picture.width, picture.PictureTop(0) + picture.height},
                           button};
    char caption[64] = {};
    GetDlgItemTextA(dialog, IDC_SERVER_SWITCH, caption, sizeof caption);
    layout.switchCaption = caption;
    // The caption gets the button's full height but is kept off its left and right edges by the
    // same inset.
    layout.switchCaptionBox = {button.left + CaptionInset(0), button.top, button.right - CaptionInset(0), button.bottom};
    for (int id : {IDC_SERVER_CURRENT_LABEL, IDC_SERVER_CHOOSE_LABEL, IDC_SERVER_LIST, IDC_SERVER_LOGOUT,
                   IDC_SERVER_CURRENT_NAME})
        layout.notCompared.push_back(ChildPlace(dialog, id));
    // Destroyed after the last control has been read, since the rectangles and the caption come
    // from the live window.
    DestroyWindow(dialog);
    return layout;
}

void AddServerListPanel(Picture& gameWindow, const ServerListPanelLayout& layout, const Picture& sheet,
                        PanelSystemParts systemParts) {
    const LayoutRect& p = layout.panel;
    // Painted from back to front: background, frame edges, button, caption, and then the system's
    // parts, which therefore win wherever boxes overlap.
    Picture panel(p.Width(), p.Height(), {kServerListBackground.r, kServerListBackground.g, kServerListBackground.b, 255});
    DrawFrameEdgesInto(panel, {kServerListFrame.r, kServerListFrame.g, kServerListFrame.b, 255});
    // The switch button stretches its picture over its place with the
    // system's stretching copy: so does the preview, to the same rows.
    const SheetBlit& blit = layout.switchButton;
    const LayoutRect& to = blit.destination;
    Picture stretched = StretchedBySystem(sheet, blit.source, to.Width(), to.Height());
    // Clipped to the panel, with the picture still aligned to the button's own corner: for a
    // button at left -3, panel column 0 shows column 3 of the stretched picture.
    for (int y = std::max(to.top, 0); y < std::min(to.bottom, panel.height); ++y)
        for (int x = std::max(to.left, 0); x < std::min(to.right, panel.width); ++x)
            if (stretched.Contains(x - to.left, y - to.top)) {
                Rgba c = stretched.At(x - to.left, y - to.top);
                // The colour is taken as it is, without blending, and made opaque so that the
                // comparison counts the pixel.
                c.a = 255;
                panel.At(x, y) = c;
            }
    DrawSystemText(panel, layout.switchCaptionBox, layout.switchCaption,
                   {kServerListActionText.r, kServerListActionText.g, kServerListActionText.b, 255}, SystemFont::kMenu,
                   TextPlacement::kCentred);
    if (systemParts == PanelSystemParts::kOutlined) {
        for (const LayoutRect& r : layout.notCompared) Outline(panel, r, preview_colour::kTitle);
        if (!InsideSheet(sheet, blit.source)) MarkMissing(panel, blit.destination);
    } else {
        // Clearing comes after all the painting, so nothing drawn under these boxes is left to be
        // compared.
        for (const LayoutRect& r : layout.notCompared)
            for (int y = std::max(r.top, 0); y < std::min(r.bottom, panel.height); ++y)
                for (int x = std::max(r.left, 0); x < std::min(r.right, panel.width); ++x) panel.At(x, y) = {};
    }
    // Pixels are replaced, alpha included: a cleared box also makes the game window transparent
    // there. What falls outside the game window is dropped.
    for (int y = 0; y < panel.height; ++y)
        for (int x = 0; x < panel.width; ++x)
            if (gameWindow.Contains(p.left + x, p.top + y)) gameWindow.At(p.left + x, p.top + y) = panel.At(x, y);
}
