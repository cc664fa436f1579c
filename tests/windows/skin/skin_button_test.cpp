// The skinned button in a real dialog: the picture of each state, links,
// presses, double clicks, check boxes, radio groups and tool tips.
#include "skin/skin_button_win.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialog_win.h"
#include "platform/shell_open_win.h"
#include "test_resources.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);
constexpr UINT kButtonId = 181;

std::vector<std::string> opened;
// Takes the place of the shell in the tests, so a click notes its link and starts nothing.
void RecordOpen(const char* link) { opened.push_back(link); }

// A 32-bit picture of one colour, or of `left` and `right` halves.
HBITMAP Picture(int width, int height, COLORREF left, COLORREF right) {
    BITMAPINFO info{};
    // The negative height makes the rows run from the top down, so pixels[0] is the top left
    // corner.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* pixels = static_cast<uint32_t*>(bits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // With a width of 10, x from 0 to 4 takes `left` and 5 to 9 takes `right`.
            COLORREF c = x < width / 2 ? left : right;
            // COLORREF keeps red in its lowest byte, the bitmap keeps blue there, so the channels
            // change places: kRed, 0x000000FF, is stored as 0xFFFF0000 with full alpha.
            pixels[y * width + x] = 0xFF000000u | GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
        }
    return bitmap;
}
HBITMAP Picture(COLORREF colour) { return Picture(40, 20, colour, colour); }

// A parent dialog that counts the clicks it receives from its buttons.
class Parent : public Dialog {
public:
    Parent() : Dialog(IDD_TEST_HOST, nullptr) {
        // Each id is captured by value, so every handler adds its own button's id, in the order of
        // the clicks.
        for (UINT id : {kButtonId, 182u, 183u, 184u, 185u}) OnCommandId(id, [this, id] { clicks.push_back(id); });
    }
    std::vector<UINT> clicks;
};

// Draws the button into a bitmap of its own, in `state`, as the system does
// on WM_DRAWITEM, and returns the pixel colours as COLORREF.
class Snapshot {
public:
    // Sends WM_DRAWITEM to the parent, as the system would, so the test also covers the way from
    // the parent back to the button. Only `state` comes from the caller; hover and check are
    // whatever the button holds at that moment. The canvas has the size of the client area, so
    // coordinates in At() are those of the button.
    Snapshot(CxSkinButton& button, UINT state) {
        RECT r;
        GetClientRect(button.Hwnd(), &r);
        width_ = r.right;
        height_ = r.bottom;
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width_, -height_, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        HDC dc = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        HBITMAP canvas = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(dc, canvas);
        // What lies under the button before it draws: grey.
        HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
        FillRect(dc, &r, grey);
        DeleteObject(grey);
        DRAWITEMSTRUCT item{ODT_BUTTON, UINT(GetDlgCtrlID(button.Hwnd())), 0, ODA_DRAWENTIRE, state,
                            button.Hwnd(), dc, r, 0};
        SendMessageW(GetParent(button.Hwnd()), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
        // GDI may hold drawing calls back in a batch. They must be finished before the pixels are
        // read straight from memory.
        GdiFlush();
        auto* pixels = static_cast<uint32_t*>(bits);
        // Copied out, because the memory behind `bits` goes away with the canvas.
        pixels_.assign(pixels, pixels + width_ * height_);
        // A bitmap still selected into a device context cannot be deleted, so the old one goes
        // back first.
        SelectObject(dc, old);
        DeleteObject(canvas);
        DeleteDC(dc);
    }
    // The smallest rectangle holding the text drawn on black: every pixel
    // with a channel above 60 (anti-aliased edges fade below that).
    RECT TextBounds() const {
        // Starts inside out, so the first bright pixel sets all four sides. Without any it stays
        // that way, with right (-1) below left (the width), which the caption test uses to notice
        // that nothing was drawn.
        RECT bounds{width_, height_, -1, -1};
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (COLORREF c = At(x, y); GetRValue(c) > 60 || GetGValue(c) > 60 || GetBValue(c) > 60) {
                    bounds.left = std::min<LONG>(bounds.left, x);
                    bounds.top = std::min<LONG>(bounds.top, y);
                    // The last bright column itself, not one past it as is usual in a RECT; the
                    // same goes for the bottom row. Loops over these bounds must therefore use <=.
                    bounds.right = std::max<LONG>(bounds.right, x);
                    bounds.bottom = std::max<LONG>(bounds.bottom, y);
                }
        return bounds;
    }
    COLORREF At(int x, int y) const {
        uint32_t p = pixels_[size_t(y) * width_ + x];
        // Undoes the exchange of red and blue made in Picture(), so results compare directly with
        // RGB values.
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

private:
    int width_, height_;
    std::vector<uint32_t> pixels_;
};

// Handles what is already queued and returns without waiting. The tests call it before they look
// at the parent's clicks, so that posted messages have arrived.
void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

LPARAM Point(int x, int y) { return MAKELPARAM(x, y); }

// Gives each test a parent dialog of its own and an empty list of opened links. The recorder
// replaces the shell for the length of the test, and the opener from before is put back
// afterwards.
class SkinButton : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(parent_.Create());
        opened.clear();
        previousOpener_ = SetShellOpener(&RecordOpen);
    }
    void TearDown() override { SetShellOpener(previousOpener_); }

    // Makes a button of 40 x 20, the size of the one-colour pictures, so these cover it at their
    // own size. Red is the normal picture, green the pressed one and blue the one for hovering.
    // Tests with several buttons pass different ids and an `x` at least 50 apart, so the buttons
    // do not overlap.
    std::unique_ptr<CxSkinButton> Make(DWORD style = 0, UINT id = kButtonId, int x = 10) {
        auto button = std::make_unique<CxSkinButton>();
        RECT r{x, 10, x + 40, 30};
        EXPECT_TRUE(button->Create("", WS_CHILD | WS_VISIBLE | style, r, parent_.Hwnd(), id));
        button->ApplySkin(Picture(kRed), Picture(kGreen), Picture(kBlue), nullptr, nullptr, nullptr, 0, 0, 0);
        return button;
    }

    Parent parent_;
    ShellOpener previousOpener_ = nullptr;
};

TEST_F(SkinButton, DrawsThePictureOfEachState) {
    auto button = Make();
    // (20, 10) is the middle of the button, away from any edge.
    EXPECT_EQ(Snapshot(*button, 0).At(20, 10), kRed);
    EXPECT_EQ(Snapshot(*button, ODS_SELECTED).At(20, 10), kGreen);
    EXPECT_EQ(Snapshot(*button, ODS_DISABLED).At(20, 10), kRed) << "the normal picture stands in";
    // Hover begins with the first move over the button.
    RECT r;
    GetWindowRect(button->Hwnd(), &r);
    // The real pointer goes to the spot named in the message below, so that the system and the
    // button agree on where it is.
    SetCursorPos(r.left + 5, r.top + 5);
    button->Send(WM_MOUSEMOVE, 0, Point(5, 5));
    EXPECT_EQ(Snapshot(*button, 0).At(20, 10), kBlue);
    // Sent by hand, so the test does not depend on when the system notices that the pointer has
    // left.
    button->Send(WM_MOUSELEAVE);
    EXPECT_EQ(Snapshot(*button, 0).At(20, 10), kRed);
}

TEST_F(SkinButton, WithoutPicturesFillsWithTheFaceColour) {
    auto button = Make();
    // Applying a skin again replaces the one from Make(), so passing only nulls takes the pictures
    // away.
    button->ApplySkin(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0);
    EXPECT_EQ(Snapshot(*button, 0).At(20, 10), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(Snapshot(*button, ODS_SELECTED).At(20, 10), GetSysColor(COLOR_BTNFACE));
}

// Mode 0 draws the picture once at its own size, 1 stretches it over the button and 2 repeats it.
// The two halves tell these apart.
TEST_F(SkinButton, DrawModesPlaceThePicture) {
    auto button = Make();
    // A 10 x 5 picture: red left half, green right half.
    button->ApplySkin(Picture(10, 5, kRed, kGreen), nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0);
    Snapshot own(*button, 0);
    EXPECT_EQ(own.At(2, 2), kRed);
    EXPECT_EQ(own.At(7, 2), kGreen);
    // The picture ends at x = 9 and y = 4, so the middle of the button keeps the grey from the
    // snapshot.
    EXPECT_EQ(own.At(20, 10), RGB(128, 128, 128)) << "own size leaves the rest alone";

    button->ApplySkin(Picture(10, 5, kRed, kGreen), nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0, 0);
    // Both sides grow by four, so the colours now meet at x = 20: 5 lies in the red half and 35 in
    // the green one.
    Snapshot stretched(*button, 0);
    EXPECT_EQ(stretched.At(5, 15), kRed);
    EXPECT_EQ(stretched.At(35, 15), kGreen);

    button->ApplySkin(Picture(10, 5, kRed, kGreen), nullptr, nullptr, nullptr, nullptr, nullptr, 2, 0, 0);
    // Four tiles across and four down fill the 40 x 20 area. A point's place in its tile is the
    // remainder: 37 % 10 = 7 and 17 % 5 = 2.
    Snapshot tiled(*button, 0);
    EXPECT_EQ(tiled.At(12, 7), kRed);    // (2, 2) of the second tile
    EXPECT_EQ(tiled.At(37, 17), kGreen);  // (7, 2) of the last
}

TEST_F(SkinButton, TilingAPictureWhoseSizeCannotBeReadDrawsNoTileAndReturns) {
    auto button = Make();
    // A handle that names no bitmap: the system reports no size for it.
    // Tiling once stepped by that size and never left the first row.
    auto noSize = reinterpret_cast<HBITMAP>(uintptr_t(0x0BAD0000));
    BITMAP info{};
    // Makes sure of the premise: the handle must really have no size, or the test would prove
    // nothing.
    ASSERT_EQ(GetObject(noSize, sizeof info, &info), 0);
    button->ApplySkin(noSize, nullptr, nullptr, nullptr, nullptr, nullptr, 2, 0, 0);
    EXPECT_EQ(Snapshot(*button, 0).At(20, 10), RGB(128, 128, 128)) << "what lies under the button stays";
}

// A mask: magenta top row (outside the button), black left half (the
// picture shows), white right half (what lies under the button stays).
HBITMAP Mask(int width, int height) {
    HBITMAP mask = Picture(width, height, RGB(0, 0, 0), RGB(255, 255, 255));
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, mask);
    // The bottom edge of a rectangle is not filled, so this covers row 0 only, across both halves.
    RECT top{0, 0, width, 1};
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(dc, &top, magenta);
    DeleteObject(magenta);
    // A bitmap can be selected into only one device context at a time, so it is released here
    // before the button gets it.
    SelectObject(dc, old);
    DeleteDC(dc);
    return mask;
}

TEST_F(SkinButton, AMaskShapesTheButtonAndLetsTheBackgroundThrough) {
    auto button = Make();
    button->ApplySkin(Picture(kRed), nullptr, nullptr, nullptr, nullptr, Mask(40, 20), 1, 0, 0);
    // GetWindowRgn copies into a region that already exists, so an empty one is made for it.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    // ERROR would mean that the window has no region, so that the mask had not shaped it.
    ASSERT_NE(GetWindowRgn(button->Hwnd(), region), ERROR);
    RECT box{};
    GetRgnBox(region, &box);
    DeleteObject(region);
    EXPECT_EQ(box.top, 1) << "the magenta row is cut away";
    // Row 0 is gone and rows 1 to 19 remain; the bottom of the box is one past the last row.
    EXPECT_EQ(box.bottom, 20);
    EXPECT_EQ(box.right - box.left, 40);

    Snapshot masked(*button, 0);
    // x = 5 lies in the black half of the mask and x = 30 in the white one, which begins at 20.
    EXPECT_EQ(masked.At(5, 10), kRed);
    EXPECT_EQ(masked.At(30, 10), RGB(128, 128, 128));

    // Drawn at its own size, the button takes the size of the mask.
    button->ApplySkin(Picture(kRed), nullptr, nullptr, nullptr, nullptr, Mask(30, 15), 0, 0, 0);
    // The picture is still 40 x 20, so a client area of 30 x 15 can only come from the mask.
    RECT client;
    GetClientRect(button->Hwnd(), &client);
    EXPECT_EQ(client.right, 30);
    EXPECT_EQ(client.bottom, 15);
}

TEST_F(SkinButton, CaptionMovesWhenPressedAndIsEmbossedWhenDisabled) {
    constexpr COLORREF kBlack = RGB(0, 0, 0);
    auto button = Make();
    SetWindowTextA(button->Hwnd(), "WW");
    // Black pictures for both the normal and the pressed state leave the caption as the only
    // bright thing, which is what TextBounds() relies on.
    button->ApplySkin(Picture(kBlack), Picture(kBlack), nullptr, nullptr, nullptr, nullptr, 1, 0, 0);
    button->SetCaptionColour(RGB(255, 255, 0));
    RECT normal = Snapshot(*button, 0).TextBounds();
    ASSERT_GT(normal.right, normal.left) << "the caption is drawn";
    Snapshot shot(*button, 0);
    bool yellow = false;
    for (int y = normal.top; y <= normal.bottom; ++y)
        for (int x = normal.left; x <= normal.right; ++x) {
            COLORREF c = shot.At(x, y);
            // The edges of the letters are blended with the black, so one clear pixel is enough.
            // The limit on blue keeps white from passing as yellow.
            yellow |= GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) < 40;
        }
    EXPECT_TRUE(yellow) << "in the caption colour";

    RECT pressed = Snapshot(*button, ODS_SELECTED).TextBounds();
    // Left, top and right all move by one, so the caption is shifted as a whole and not made
    // larger.
    EXPECT_EQ(pressed.left, normal.left + 1);
    EXPECT_EQ(pressed.top, normal.top + 1);
    EXPECT_EQ(pressed.right, normal.right + 1);

    // Twice: in the highlight colour in place, in grey one pixel up and left.
    RECT disabled = Snapshot(*button, ODS_DISABLED).TextBounds();
    // The bounds enclose both drawings: the grey one sets the left and top sides, one pixel
    // further out, while the one in place still sets the right and bottom.
    EXPECT_EQ(disabled.left, normal.left - 1);
    EXPECT_EQ(disabled.top, normal.top - 1);
    EXPECT_EQ(disabled.right, normal.right);
    EXPECT_EQ(disabled.bottom, normal.bottom);
}

TEST_F(SkinButton, TakesOverAButtonOfTheDialog) {
    // For a child window the menu argument carries the control id, here 1036.
    HWND plain = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 40, 40, 20,
                                 parent_.Hwnd(), reinterpret_cast<HMENU>(1036), nullptr, nullptr);
    ASSERT_NE(plain, nullptr);
    CxSkinButton button;
    ASSERT_TRUE(button.SubclassDlgItem(1036, parent_.Hwnd()));
    EXPECT_EQ(button.Hwnd(), plain);
    // The owner-draw type replaces the check box type in the style bits, so the window no longer
    // tells what kind of button it was. The object has to remember that itself, which the check
    // below relies on.
    EXPECT_EQ(GetWindowLongPtrW(plain, GWL_STYLE) & BS_TYPEMASK, LONG_PTR(BS_OWNERDRAW));
    button.ApplySkin(Picture(kRed), Picture(kGreen), nullptr, nullptr, nullptr, nullptr, 0, 0, 0);
    EXPECT_EQ(Snapshot(button, 0).At(20, 10), kRed);
    button.Send(BM_SETCHECK, BST_CHECKED);  // kept as a check box
    EXPECT_EQ(button.Send(BM_GETCHECK), BST_CHECKED);
    // `button` is already attached to this window, so a second attempt must be turned down.
    EXPECT_FALSE(button.SubclassDlgItem(1036, parent_.Hwnd())) << "a window has one object";
}

// The draw mode is kept within 0 to 2, so 5 becomes 2 and -1 becomes 0. A negative margin becomes
// 0, while 4 is kept as it is.
TEST_F(SkinButton, ClampsDrawModeAndMargin) {
    auto button = Make();
    button->ApplySkin(Picture(kRed), nullptr, nullptr, nullptr, nullptr, nullptr, 5, 0, -3);
    EXPECT_EQ(button->GetDrawMode(), 2);
    EXPECT_EQ(button->GetFocusMargin(), 0);
    button->ApplySkin(Picture(kRed), nullptr, nullptr, nullptr, nullptr, nullptr, -1, 0, 4);
    EXPECT_EQ(button->GetDrawMode(), 0);
    EXPECT_EQ(button->GetFocusMargin(), 4);
}

TEST_F(SkinButton, AClickOpensTheLinkAndStillReachesTheParent) {
    auto button = Make();
    // The link separates its parameters with a semicolon; the opener must receive "&" in its
    // place.
    button->SetLinkUrl("http://127.0.0.1:18080/pay?from=launcher;lang=zh");
    button->Send(BM_CLICK);
    Pump();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "http://127.0.0.1:18080/pay?from=launcher&lang=zh");
    // Opening the link does not use up the click: the parent still gets it, and only once.
    EXPECT_EQ(parent_.clicks, std::vector<UINT>{kButtonId});
}

// Once through the real shell, not the recorder: a link naming a batch
// file (in a folder with a blank) that leaves a marker when it runs.
TEST_F(SkinButton, AClickOpensTheLinkWithTheRealShell) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + L"skin button shell";
    CreateDirectoryW(folder.c_str(), nullptr);
    std::wstring marker = folder + L"\\opened.txt";
    // A marker left by an earlier run would make the test pass without the link being opened.
    DeleteFileW(marker.c_str());
    std::string batch = std::string(folder.begin(), folder.end()) + "\\open link.bat";
    FILE* file = std::fopen(batch.c_str(), "w");
    ASSERT_TRUE(file);
    // The path is quoted in the batch file because the folder's name contains blanks.
    std::fprintf(file, "@echo opened> \"%s\"\n", std::string(marker.begin(), marker.end()).c_str());
    std::fclose(file);

    SetShellOpener(nullptr);  // the shell itself
    auto button = Make();
    button->SetLinkUrl(batch.c_str());
    button->Send(BM_CLICK);
    Pump();
    // The shell starts the batch file in another process, so the marker appears some time after
    // the click. Looks every 100 ms, for up to ten seconds.
    for (int waited = 0; GetFileAttributesW(marker.c_str()) == INVALID_FILE_ATTRIBUTES && waited < 10000; waited += 100)
        Sleep(100);
    EXPECT_NE(GetFileAttributesW(marker.c_str()), INVALID_FILE_ATTRIBUTES) << "the shell did not run the link";
    EXPECT_EQ(parent_.clicks, std::vector<UINT>{kButtonId});
    DeleteFileW(marker.c_str());
    DeleteFileA(batch.c_str());
}

TEST_F(SkinButton, WithoutALinkNothingIsOpened) {
    auto button = Make();
    button->Send(BM_CLICK);
    Pump();
    EXPECT_TRUE(opened.empty());
    // A button without a link still works as a plain button.
    EXPECT_EQ(parent_.clicks.size(), 1u);
}

TEST_F(SkinButton, APressMovedOffAndBackFollowsThePointer) {
    auto button = Make();
    // Asks the button for its state, so the test follows the press itself and not what is drawn.
    auto pushed = [&] { return (button->Send(BM_GETSTATE) & BST_PUSHED) != 0; };
    button->Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
    EXPECT_TRUE(pushed());
    // The button is only 20 high, so y = 200 is well below it. MK_LBUTTON says that the mouse
    // button is still held.
    button->Send(WM_MOUSEMOVE, MK_LBUTTON, Point(5, 200));  // off the button
    EXPECT_FALSE(pushed());
    button->Send(WM_MOUSEMOVE, MK_LBUTTON, Point(6, 6));  // back on it
    EXPECT_TRUE(pushed());
    button->Send(WM_MOUSEMOVE, MK_LBUTTON, Point(5, 200));
    // The press ends where the pointer is, and that decides: the same release over the button
    // would have been a click.
    button->Send(WM_LBUTTONUP, 0, Point(5, 200));  // released off it: no click
    Pump();
    EXPECT_TRUE(parent_.clicks.empty());
}

// The system sends the second press of a quick pair as WM_LBUTTONDBLCLK in place of
// WM_LBUTTONDOWN. A button that ignored it would report one click for two presses.
TEST_F(SkinButton, ADoubleClickIsTwoClicks) {
    auto button = Make();
    button->Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
    button->Send(WM_LBUTTONUP, 0, Point(5, 5));
    button->Send(WM_LBUTTONDBLCLK, MK_LBUTTON, Point(5, 5));
    button->Send(WM_LBUTTONUP, 0, Point(5, 5));
    Pump();
    EXPECT_EQ(parent_.clicks, (std::vector<UINT>{kButtonId, kButtonId}));
}

TEST_F(SkinButton, CheckBoxToggles) {
    auto box = Make(BS_AUTOCHECKBOX);
    box->Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
    box->Send(WM_LBUTTONUP, 0, Point(5, 5));
    EXPECT_EQ(box->Send(BM_GETCHECK), BST_CHECKED);
    EXPECT_EQ(Snapshot(*box, 0).At(20, 10), kGreen) << "a checked box shows the pressed picture";
    // The key going down is enough to toggle the box; no WM_KEYUP is sent before the check.
    box->Send(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(box->Send(BM_GETCHECK), BST_UNCHECKED);

    // A push button has no check state, so BM_SETCHECK must leave it unchecked.
    auto push = Make(0, 182, 60);
    push->Send(BM_SETCHECK, BST_CHECKED);
    EXPECT_EQ(push->Send(BM_GETCHECK), BST_UNCHECKED);
}

TEST_F(SkinButton, CheckingARadioButtonUnchecksItsGroup) {
    // WS_GROUP starts a group that runs until the next control with that style. The order of
    // creation therefore matters: the first three belong together, and `outsider` begins the next
    // group.
    auto first = Make(BS_AUTORADIOBUTTON | WS_GROUP, 182, 10);
    auto second = Make(BS_AUTORADIOBUTTON, 183, 60);
    auto third = Make(BS_AUTORADIOBUTTON, 184, 110);
    auto outsider = Make(BS_AUTORADIOBUTTON | WS_GROUP, 185, 160);
    // Checked before the others, so that it would be seen to lose its check if a click reached
    // beyond its own group.
    outsider->Send(BM_SETCHECK, BST_CHECKED);
    // Gives the click on `second` something to uncheck.
    first->Send(BM_SETCHECK, BST_CHECKED);
    Pump();
    second->Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
    second->Send(WM_LBUTTONUP, 0, Point(5, 5));
    Pump();
    EXPECT_EQ(first->Send(BM_GETCHECK), BST_UNCHECKED);
    EXPECT_EQ(second->Send(BM_GETCHECK), BST_CHECKED);
    EXPECT_EQ(third->Send(BM_GETCHECK), BST_UNCHECKED);
    EXPECT_EQ(outsider->Send(BM_GETCHECK), BST_CHECKED) << "another group";
}

// A tool is found by its owner window together with its id, and here the id is the button's window
// handle. The text comes back in the local buffer, which stays empty if the tip has no such tool.
std::wstring TipText(HWND tip, HWND owner, HWND button) {
    wchar_t text[80] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = owner;
    tool.uId = reinterpret_cast<UINT_PTR>(button);
    tool.lpszText = text;
    SendMessageW(tip, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&tool));
    return text;
}

TEST_F(SkinButton, ToolTipIsMadeWhenThePointerFirstComesAndThenUpdated) {
    auto plain = Make();
    plain->Send(WM_MOUSEMOVE, 0, Point(5, 5));
    EXPECT_EQ(plain->GetTip(), nullptr) << "no text, no tip";

    auto button = Make();
    button->SetTipText("\xCB\xA2\xD0\xC2");  // "刷新" in GBK
    EXPECT_EQ(button->GetTip(), nullptr) << "no window before the pointer comes";
    button->Send(WM_MOUSEMOVE, 0, Point(5, 5));
    HWND tip = button->GetTip();
    ASSERT_NE(tip, nullptr);
    // One tool is registered, and the count is still one after the text changes, so the update
    // does not add a second.
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    EXPECT_EQ(TipText(tip, parent_.Hwnd(), button->Hwnd()), L"\u5237\u65B0");
    button->SetTipText("refresh");
    // A further move over the button, after which the tip that already exists must show the new
    // text.
    button->Send(WM_MOUSEMOVE, 0, Point(6, 5));
    EXPECT_EQ(button->GetTip(), tip) << "one tip, made once";
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    EXPECT_EQ(TipText(tip, parent_.Hwnd(), button->Hwnd()), L"refresh");
}

TEST_F(SkinButton, KeepsTagRecordIndexAndCaptionColour) {
    auto button = Make();
    button->SetTag(14);
    button->SetRecordIndex(11);
    EXPECT_EQ(button->GetTag(), 14);
    EXPECT_EQ(button->GetRecordIndex(), 11);
    // Each call returns the colour it replaces, so the first one reveals the default, the system's
    // colour for button text.
    EXPECT_EQ(button->SetCaptionColour(RGB(1, 2, 3)), GetSysColor(COLOR_BTNTEXT));
    EXPECT_EQ(button->SetCaptionColour(RGB(4, 5, 6)), RGB(1, 2, 3));
}

}  // namespace
