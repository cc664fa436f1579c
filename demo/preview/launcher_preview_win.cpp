// Shows the layered window pair of a packaged deployment: the launcher
// background with its buttons and the (black, page-less) web area, for a
// few seconds, so that a screenshot can be taken.
//   launcher_preview.exe <packaged Launcher.exe> [milliseconds]
#include <windows.h>
#include <gdiplus.h>
#include <ole2.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "browser/web_browser_win.h"
#include "config/client_config.h"
#include "config/skin_image_win.h"
#include "platform/message_box.h"
#include "res/resource.h"
#include "skin/skin_button_win.h"
#include "skin/translucent_dialog_win.h"

namespace {

// The companion of the picture window: it makes one child control for each configured button or
// web area and owns them until it is destroyed.
class PreviewControls : public CStandardDialog {
public:
    PreviewControls(Window* partner, CClientConfig& config)
        : CStandardDialog(IDD_LAUNCHER_STANDARD, RGB(0, 0, 0), partner), config_(config) {}

protected:
    BOOL OnInitDialog() override {
        CStandardDialog::OnInitDialog();
        const auto& links = config_.Links();
        for (size_t i = 0; i < links.size(); ++i) {
            const LinkItem& link = links[i];
            // Picture names count from 1 over all links, whatever their type: if the second link
            // is a web area, a button in third place still loads config/3_n.png.
            std::string prefix = "config/" + std::to_string(i + 1);
            if (link.type >= LinkItem::kUrlButton && link.type <= LinkItem::kCloseButton) {
                CSkinImage normal, pressed, hover;
                // One picture that fails to load ends set-up here, so the links after it get no
                // control.
                if (!config_.LoadSkinImage((prefix + "_n.png").c_str(), normal) ||
                    !config_.LoadSkinImage((prefix + "_d.png").c_str(), pressed) ||
                    !config_.LoadSkinImage((prefix + "_o.png").c_str(), hover))
                    return FALSE;
                auto button = std::make_unique<CxSkinButton>();
                // The normal picture sets the button's size: 120 x 40 at (10, 20) gives (10,
                // 20)-(130, 60). The size is read before Detach takes the picture out of its local
                // image.
                RECT r{link.x, link.y, link.x + normal.Width(), link.y + normal.Height()};
                if (!button->Create("", WS_CHILD | WS_VISIBLE, r, Hwnd(), UINT(200 + link.type))) return FALSE;
                button->ApplySkin(normal.Detach(), pressed.Detach(), hover.Detach(), nullptr, nullptr, nullptr, 0,
                                  0, 0);
                button->SetLinkUrl(link.url);
                buttons_.push_back(std::move(button));
            } else if (link.type == LinkItem::kWebArea) {
                auto area = std::make_unique<CWebBrowserEx>();
                RECT r{link.x, link.y, link.x + link.width, link.y + link.height};
                if (!area->Create("", 0x50001000, r, Hwnd(), 150)) return FALSE;
                // Black until a page has loaded, as in the launcher.
                area->put_Width(0);
                area->put_Height(0);
                area->SetRedraw(FALSE);
                areas_.push_back(std::move(area));
            }
        }
        return TRUE;
    }

private:
    CClientConfig& config_;
    std::vector<std::unique_ptr<CxSkinButton>> buttons_;
    std::vector<std::unique_ptr<CWebBrowserEx>> areas_;
};

class PreviewPair : public CTranslucentDialog {
public:
    PreviewPair(Gdiplus::Bitmap* background, CClientConfig& config)
        : CTranslucentDialog(IDD_LAUNCHER_TRANSLUCENT, background, nullptr), config_(config) {}

protected:
    // Passes itself as the partner and shares the one configuration, which must outlive both
    // windows.
    CStandardDialog* MakeControlDialog() override { return new PreviewControls(this, config_); }
    void OnInitWidgets() override {}

private:
    CClientConfig& config_;
};

// Runs on the thread that set the timer, when its message loop dispatches WM_TIMER; the posted
// WM_QUIT then ends that loop.
void CALLBACK EndPreview(HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(0); }

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    if (__argc < 2) {
        ShowMessage("usage: launcher_preview <packaged Launcher.exe> [milliseconds]", "launcher_preview");
        return 2;
    }
    std::ifstream in(__argv[1], std::ios::binary);
    auto bytes = std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                        std::istreambuf_iterator<char>());
    // Text without a leading number gives 0, which SetTimer raises to its 10 ms minimum.
    UINT milliseconds = __argc > 2 ? UINT(std::atoi(__argv[2])) : 5000;

    OleInitialize(nullptr);
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    // Stays 1 unless the whole package loads; a usage error has already returned 2.
    int result = 1;
    {
        // The inner block destroys the configuration and the window pair before GDI+ and OLE shut
        // down, since their pictures and browser control depend on these.
        CClientConfig config;
        config.SetFailureReporter(ShowMessage);
        Gdiplus::Bitmap* background = nullptr;
        // The pointer aliases the vector's data but shares ownership of the vector, so the bytes
        // live as long as any copy of it. The steps run left to right and stop at the first
        // failure.
        if (config.OpenArchiveBytes(std::shared_ptr<const uint8_t>(bytes, bytes->data()), bytes->size()) &&
            config.LoadIni("config/cg.txt") && config.ReadSettings() &&
            config.LoadSkinBitmap("config/main1.png", &background)) {
            PreviewPair pair(background, config);
            // Set before DoModal, which blocks until the preview ends. With no window given, the
            // timer belongs to the thread and calls EndPreview directly.
            SetTimer(nullptr, 0, milliseconds, &EndPreview);
            pair.DoModal();
            result = 0;
        }
    }
    Gdiplus::GdiplusShutdown(token);
    OleUninitialize();
    return result;
}
