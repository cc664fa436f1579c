// pack's preview against the program: the launcher and the game window are
// made in the test process from the sample package, at the sizes the
// preview is asked for, and every place the preview draws something is
// where the real window has it; the pixels the preview copies from the
// skin are the ones the game window shows.
#include <windows.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "config/client_config.h"
#include "game/game_dialog_win.h"
#include "launcher/launcher_dialogs_win.h"
#include "picture_codec.h"
#include "preview_layout.h"
#include "preview_render.h"
#include "process_driver.h"
#include "sample_package.h"
#include "skin/skin_button_win.h"

namespace {

// The sample package's configuration, read as the program reads its own.
std::unique_ptr<CClientConfig> SampleConfig() {
    // The path is narrowed character by character below, so it has to be plain ASCII.
    std::wstring path = PackagePath(L"good.exe");
    std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
    auto bytes = std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                        std::istreambuf_iterator<char>());
    auto config = std::make_unique<CClientConfig>();
    // The order matters, and && stops at the first failure: the archive must be open before its
    // ini member can be loaded, and the ini loaded before the settings are read. It is EXPECT
    // because gtest's ASSERT macros cannot be used in a function that returns a value.
    EXPECT_TRUE(config->OpenArchiveBytes({bytes, bytes->data()}, bytes->size()) &&
                config->LoadIni("config/cg.txt") && config->ReadSettings());
    return config;
}

Picture Decoded(CClientConfig& config, const std::string& name) {
    DecodedPicture decoded = DecodeMember(config, name.c_str());
    EXPECT_EQ(decoded.result, DecodedPicture::kDecoded) << name;
    return decoded.picture;
}

LayoutRect ChildRect(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    // The count of 2 treats the rectangle as two points and converts both corners from screen to
    // the parent's client coordinates. With the parent's client area at 100, 50 on the screen, a
    // child at 120, 80 comes out at 20, 30.
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return {int(r.left), int(r.top), int(r.right), int(r.bottom)};
}

LayoutRect WindowRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return {int(r.left), int(r.top), int(r.right), int(r.bottom)};
}

// Rectangles are compared as text, such as "0, 0, 1200, 700", so that a failure prints all four
// edges of both.
std::string Text(const LayoutRect& r) {
    return std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom);
}

// A macro, so that a failure names the line of the test; `what` ends the expression and may
// therefore be a chain of << itself.
#define EXPECT_RECT(actual, expected, what) EXPECT_EQ(Text(actual), Text(expected)) << what

// A pixel of a window as it is on the screen now.
COLORREF ShownPixel(HWND window, int x, int y) {
    HDC dc = GetDC(window);
    // The coordinates are relative to the window's client area, not to the screen.
    COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return colour;
}

// A COLORREF has no alpha, so only the three colour channels take part in the comparison.
COLORREF Colour(const Rgba& p) { return RGB(p.r, p.g, p.b); }

class PreviewMatchesWindows : public testing::Test {
protected:
};

// --- Launcher ------------------------------------------------------------------

TEST_F(PreviewMatchesWindows, TheLauncherHasItsButtonsAndWebAreaWhereThePreviewDrawsThem) {
    ASSERT_TRUE(LoadSamplePackage());
    CClientConfig& config = SamplePackageConfig();
    const Picture background = Decoded(config, "config/main1.png");
    // The layout asks for each button's size through this callback, which measures the picture of
    // the normal state: link 3 is looked up as "config/3_n.png".
    LauncherLayout preview = LayOutLauncher(config.Links(), {background.width, background.height}, [&](int link) {
        Picture normal = Decoded(config, "config/" + std::to_string(link) + "_n.png");
        return PictureSize{normal.width, normal.height};
    });

    Gdiplus::Bitmap* picture = nullptr;
    ASSERT_TRUE(config.LoadSkinBitmap("config/main1.png", &picture));
    LauncherContext context;
    context.config = &config;
    CLauncherTranslucentDlg launcher(std::move(context), picture, "", nullptr);
    bool inspected = false;
    // A std::function and not auto, because the lambda schedules itself again by name. It is
    // captured by reference, which holds because DoModal returns before this scope ends.
    std::function<void()> inspect = [&] {
        auto* controls = static_cast<CLauncherStandardDlg*>(launcher.ControlDialog());
        if (!controls || controls->WebAreas().empty()) {  // the elements follow the first paint
            RunSoon(inspect, 20);
            return;
        }
        LayoutRect window = WindowRect(launcher.Hwnd());
        EXPECT_EQ(window.Width(), preview.window.Width());
        EXPECT_EQ(window.Height(), preview.window.Height());
        // The loop indexes both lists with the same i, so the counts must agree first. The order
        // must agree too: button i of the dialog is compared with button i of the layout.
        ASSERT_EQ(controls->Buttons().size(), preview.buttons.size());
        for (size_t i = 0; i < preview.buttons.size(); ++i)
            EXPECT_RECT(ChildRect(controls->Buttons()[i]->Hwnd()), preview.buttons[i].rect,
                        "button of link " << preview.buttons[i].link);
        ASSERT_EQ(controls->WebAreas().size(), preview.webAreas.size());
        EXPECT_RECT(ChildRect(controls->WebAreas()[0]->Hwnd()), preview.webAreas[0], "web area");
        inspected = true;
        // Posted and not sent, so this callback returns before the launcher starts to close and
        // DoModal comes back.
        PostMessageW(launcher.Hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    };
    // Scheduled first because DoModal blocks until the launcher closes; the callback runs from its
    // message loop.
    RunSoon(inspect);
    launcher.DoModal();
    // Without this, a launcher that closed before its elements appeared would pass with nothing
    // compared.
    EXPECT_TRUE(inspected);
}

// --- Game window ---------------------------------------------------------------

// The work area the maximised window covers, restored when the test ends.
class WorkArea {
public:
    // The old area is saved before the new one is set, and the destructor puts it back even when a
    // failed assertion leaves the test early.
    explicit WorkArea(RECT area) {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &saved_, 0);
        SystemParametersInfoW(SPI_SETWORKAREA, 0, &area, 0);
    }
    ~WorkArea() { SystemParametersInfoW(SPI_SETWORKAREA, 0, &saved_, 0); }

private:
    RECT saved_{};
};

class GameWindowPreview : public PreviewMatchesWindows {
protected:
    void SetUp() override {
        config_ = SampleConfig();
        sheet_ = Decoded(*config_, "config/style.png");
        logo_ = Decoded(*config_, "config/logo.png");
    }

    // The real window as it is now against the preview of its size and state.
    void Compare(CGameDialog& dialog, const char* state) {
        SCOPED_TRACE(state);
        LayoutRect window = WindowRect(dialog.Hwnd());
        // The layout is computed from the real window's own size and state, so Compare checks
        // places within the window and not the size itself; the test checks that separately.
        GameWindowLayout preview = LayOutGameWindow(*config_, {logo_.width, logo_.height}, window.Width(),
                                                     window.Height(), dialog.IsMaximised());
        Picture picture = RenderGameWindow(preview, sheet_, logo_);
        // Paints whatever is still pending at once, so the pixels read below belong to the present
        // size.
        UpdateWindow(dialog.Hwnd());

        // What lies over the frame. Visible buttons join the list in the loop, and the frame check
        // at the end skips any point inside one of these.
        std::vector<LayoutRect> covered = {preview.page, preview.logo, preview.title, preview.accountName};
        for (const auto& button : preview.buttons) {
            CxSkinButton* real = nullptr;
            // Buttons are matched by their record index and not by their position in the list.
            // Records count from 0 and section names from 1, so record 0 is reported as
            // [gamebutton1].
            for (const auto& b : dialog.Buttons())
                if (size_t(b->GetRecordIndex()) == button.record) real = b.get();
            ASSERT_TRUE(real) << "[gamebutton" << button.record + 1 << "]";
            const LayoutRect& place = button.picture.destination;
            EXPECT_RECT(ChildRect(real->Hwnd()), place, "[gamebutton" << button.record + 1 << "]");
            // Reads the button's own style; IsWindowVisible would also depend on its parent
            // windows.
            bool shown = (GetWindowLongPtrW(real->Hwnd(), GWL_STYLE) & WS_VISIBLE) != 0;
            EXPECT_EQ(shown, button.visibility == GameWindowLayout::kShown) << "[gamebutton" << button.record + 1 << "]";
            // A hidden button must still be in its place, but it has no pixels to compare and
            // leaves the frame beneath it uncovered.
            if (!shown) continue;
            covered.push_back(place);
            // A corner of the button's picture, clear of its caption.
            EXPECT_EQ(ShownPixel(real->Hwnd(), 3, 3), Colour(picture.At(place.left + 3, place.top + 3)))
                << "[gamebutton" << button.record + 1 << "] picture";
        }
        EXPECT_RECT(ChildRect(dialog.Browser()->Hwnd()), preview.page, "page area");
        HWND logo = GetDlgItem(dialog.Hwnd(), kGameLogoId);
        EXPECT_RECT(ChildRect(logo), preview.logo, "logo");
        // The same spot seen from two origins: the logo's own client area, and the preview
        // picture, which covers the whole game window. With the logo at 10, 5 the preview pixel
        // would be 76, 19.
        EXPECT_EQ(ShownPixel(logo, 66, 14), Colour(picture.At(preview.logo.left + 66, preview.logo.top + 14)));

        // The middle of each frame piece not covered by anything else.
        for (const SheetBlit& piece : preview.frame) {
            LayoutPoint middle{(piece.destination.left + piece.destination.right) / 2,
                               (piece.destination.top + piece.destination.bottom) / 2};
            bool free = true;
            for (const LayoutRect& r : covered) free &= !r.Contains(middle);
            if (free) {
                EXPECT_EQ(ShownPixel(dialog.Hwnd(), middle.x, middle.y), Colour(picture.At(middle.x, middle.y)))
                    << "frame at " << middle.x << ", " << middle.y;
            }
        }
    }

    std::unique_ptr<CClientConfig> config_;
    Picture sheet_;
    Picture logo_;
};

TEST_F(GameWindowPreview, PlacesAndPicturesEqualTheRealWindowMaximisedAndNormal) {
    // Declared before the dialog, so the area is in force when the window maximises and is
    // restored only after the dialog is gone.
    WorkArea workArea({0, 0, 1200, 700});
    CGameDialog dialog(*config_);
    dialog.SetPageUrl("http://127.0.0.1:1/game/play?skey=7");
    bool inspected = false;
    RunSoon([&] {
        ASSERT_TRUE(dialog.IsSetUpDone());
        ASSERT_TRUE(dialog.IsMaximised());
        EXPECT_RECT(WindowRect(dialog.Hwnd()), (LayoutRect{0, 0, 1200, 700}), "over the work area");
        Compare(dialog, "maximised over 1200 x 700");

        dialog.Restore();  // the first restore: minGameWidth x minGameHeight
        dialog.Relayout();
        // Compare accepts whatever size it finds, so the width of the first restore is checked
        // against the settings here.
        EXPECT_EQ(WindowRect(dialog.Hwnd()).Width(), config_->Settings().minGameWidth);
        Compare(dialog, "normal, first restore");

        MoveWindow(dialog.Hwnd(), 20, 30, 1100, 650, TRUE);  // relays out on WM_SIZE
        Compare(dialog, "normal at 1100 x 650");
        // Set only after all three comparisons have been reached; EndDialog then lets DoModal
        // below return.
        inspected = true;
        dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
    EXPECT_TRUE(inspected);
}

}  // namespace
