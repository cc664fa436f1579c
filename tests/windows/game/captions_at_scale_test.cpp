// The title buttons' captions at 100 %, 125 % and 150 % (96, 120 and 144
// dpi): the program is DPI-aware and its buttons keep the pixel size of
// their pictures, so each caption must still fit its button on the screen.
//
// The system reads the display's scale (the user's LogPixels value) when a
// process starts: each scale is measured in a process of its own, this
// program started again with the value set for it. The value is put back
// as soon as that process has read it, and in any case before the test
// ends, so no other test (and no later run in this prefix) sees it. (Wine
// also notes, under Software\Wine\Fonts, the scale its font settings were
// last made for; that note is left as the measuring process wrote it, so
// that the next process of another scale makes them anew for its own.)
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "display_scale.h"
#include "game/game_layout.h"
#include "game/game_window_fixture.h"
#include "platform/text.h"
#include "process_driver.h"
#include "screen_capture_win.h"

namespace {

// What the measuring process is told, and how it answers.
constexpr wchar_t kReportVariable[] = L"CAPTION_PROBE_REPORT";
constexpr wchar_t kDpiReadEvent[] = L"Local\\caption-probe-dpi-read";
constexpr char kGameUrl[] = "http://127.0.0.1:1/game/play?skey=7";

// One caption as the screen shows it.
struct CaptionSeen {
    std::string caption;  // UTF-8
    int ink = 0;          // width of the columns the caption changes on the screen
    int textArea = 0;     // the button's width less its caption margins
    int menuFontWidth = 0;  // what the system's menu font at this scale would need
};

std::wstring Variable(const wchar_t* name) {
    wchar_t value[MAX_PATH] = {};
    DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
    return length && length < MAX_PATH ? value : L"";
}

// --- The measuring process ------------------------------------------------------------

// The screen's pixels (the X display's, read through the screen's device
// context) of a window's client area, as RGB rows, once the display shows
// what the window has painted (a moment after it did; at most two seconds).
// A caption the window drew that never reaches the display is not seen.
std::vector<uint32_t> OnScreen(HWND window) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    GdiFlush();
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    const int width = client.right, height = client.bottom;
    auto rgb = [](std::vector<uint32_t> pixels) {
        for (uint32_t& p : pixels) p &= 0xFFFFFF;
        return pixels;
    };
    auto read = [&] {
        Picture shot = ScreenPicture(origin.x, origin.y, width, height);
        std::vector<uint32_t> pixels(shot.pixels.size());
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint32_t(shot.pixels[i].r) << 16 | uint32_t(shot.pixels[i].g) << 8 | shot.pixels[i].b;
        return pixels;
    };
    // What the window painted tells when the display has caught up; the
    // measure is taken from the display all the same.
    const std::vector<uint32_t> painted = rgb(ClientPixels(window));
    std::vector<uint32_t> seen = read();
    for (int attempt = 0; attempt < 100 && seen != painted; ++attempt) {
        // A wait for messages (none is taken): the thread's windows reach
        // the display while it waits so, not while it sleeps.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        seen = read();
    }
    return seen;
}

int MenuFontWidth(const std::wstring& text) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0);
    HFONT font = CreateFontIndirectW(&metrics.lfMenuFont);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    return size.cx;
}

// Each shown title button with a caption: its pixels with the caption and
// without it; the columns that differ are the caption's ink.
std::vector<CaptionSeen> MeasureCaptions(CGameDialog& dialog) {
    std::vector<CaptionSeen> seen;
    for (const auto& button : dialog.Buttons()) {
        HWND hwnd = button->Hwnd();
        char caption[256] = {};
        GetWindowTextA(hwnd, caption, sizeof caption);
        if (!caption[0] || !IsWindowVisible(hwnd)) continue;
        RECT client{};
        GetClientRect(hwnd, &client);
        std::vector<uint32_t> with = OnScreen(hwnd);
        SetWindowTextA(hwnd, "");
        std::vector<uint32_t> without = OnScreen(hwnd);
        SetWindowTextA(hwnd, caption);
        OnScreen(hwnd);
        int first = client.right, last = -1;
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x) {
                size_t i = size_t(y) * size_t(client.right) + size_t(x);
                if (i < with.size() && i < without.size() && (with[i] & 0xFFFFFF) != (without[i] & 0xFFFFFF)) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        std::wstring wide = WideFromAnsi(caption);
        seen.push_back({Utf8FromWide(wide), last >= first ? last - first + 1 : 0,
                        int(client.right) - 2 * (button->GetFocusMargin() + 2), MenuFontWidth(wide)});
    }
    return seen;
}

// Run only in the process the test below starts (its name keeps it out of
// every ordinary run).
TEST(CaptionProbe, DISABLED_MeasuresTheTitleButtonsAtThisProcesssScale) {
    const std::wstring report = Variable(kReportVariable);
    ASSERT_FALSE(report.empty()) << "started by CaptionsAtScale only";
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // The scale is read: the setting may go back now.
    if (HANDLE read = OpenEventW(EVENT_MODIFY_STATE, FALSE, kDpiReadEvent)) {
        SetEvent(read);
        CloseHandle(read);
    }
    std::ostringstream out;
    out << "dpi " << dpi << "\n";
    auto config = LoadSampleConfig();
    CGameDialog dialog(*config);
    dialog.SetPageUrl(kGameUrl);
    PlayModal(dialog, {WaitUntil([&] { return dialog.IsSetUpDone(); }), Do([&] {
                           for (const CaptionSeen& c : MeasureCaptions(dialog))
                               out << c.caption << "\t" << c.ink << "\t" << c.textArea << "\t" << c.menuFontWidth
                                   << "\n";
                       })});
    FILE* file = _wfopen(report.c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    std::string text = out.str();
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);
}

// --- The test ----------------------------------------------------------------------------

class CaptionsAtScale : public testing::TestWithParam<int> {};

TEST_P(CaptionsAtScale, FitTheirButtonsOnTheScreen) {
    const int dpi = GetParam();
    if (GetSystemMetrics(SM_CXSCREEN) != 1920 || GetSystemMetrics(SM_CYSCREEN) != 1080)
        GTEST_SKIP() << "runs on a 1920 x 1080 screen (XVFB_SCREEN)";
    const std::wstring report = MakeScratchFolder(L"captions-at-scale") + L"\\captions.txt";
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder = self;
    folder = folder.substr(0, folder.rfind(L'\\'));

    HANDLE read = CreateEventW(nullptr, TRUE, FALSE, kDpiReadEvent);
    ASSERT_NE(read, nullptr);
    std::optional<DWORD> exit;
    {
        display_scale::Setting setting;
        ASSERT_TRUE(setting.Set(DWORD(dpi)));
        SetEnvironmentVariableW(kReportVariable, report.c_str());
        SetEnvironmentVariableW(display_scale::kChildVariable, L"1");
        ChildProcess probe(self, folder,
                           L"\"" + PackagesFolder() +
                               L"\" --gtest_also_run_disabled_tests "
                               L"--gtest_filter=CaptionProbe.DISABLED_MeasuresTheTitleButtonsAtThisProcesssScale");
        SetEnvironmentVariableW(kReportVariable, nullptr);
        SetEnvironmentVariableW(display_scale::kChildVariable, nullptr);
        ASSERT_TRUE(probe.Started()) << probe.StartError();
        WaitForSingleObject(read, 30000);
        setting.PutBack();
        exit = probe.WaitForExit(60000);
    }
    CloseHandle(read);
    ASSERT_TRUE(exit.has_value()) << "the measuring process did not end";
    EXPECT_EQ(*exit, 0u) << "the measuring process failed";

    std::istringstream lines(ReadWholeFile(report));
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "dpi " + std::to_string(dpi)) << "the process did not run at the scale asked for";
    int captions = 0;
    while (std::getline(lines, line)) {
        CaptionSeen c;
        std::istringstream fields(line);
        std::getline(fields, c.caption, '\t');
        fields >> c.ink >> c.textArea >> c.menuFontWidth;
        ++captions;
        // Shown for the record: what the caption takes, of what, and what
        // the menu font of this scale would have needed.
        std::printf("%d dpi: \"%s\" %d of %d pixels (the menu font: %d)\n", dpi, c.caption.c_str(), c.ink,
                    c.textArea, c.menuFontWidth);
        EXPECT_GT(c.ink, 0) << c.caption << ": drawn";
        // A caption wider than its area is cut at both of its edges: its
        // ink then spans the whole area.
        EXPECT_LT(c.ink, c.textArea) << dpi << " dpi: \"" << c.caption << "\" is cut";
    }
    EXPECT_GE(captions, 4) << "the sample's captioned buttons: refresh, cache, service and the links";
}

// 96 last: Wine's font settings are left made for the scale every other
// test runs at.
INSTANTIATE_TEST_SUITE_P(, CaptionsAtScale, testing::Values(120, 144, 96));

}  // namespace
