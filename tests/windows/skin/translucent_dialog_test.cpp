// The layered window pair with real windows: size and place from the
// picture, the companion following, the work-area clamp, the pixels handed
// to UpdateLayeredWindow, deferred rendering and closing the pair.
#include "skin/translucent_dialog_win.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <vector>

#include "skin/layered_api_win.h"
#include "test_resources.h"

namespace {

constexpr int kWidth = 64, kHeight = 48;

// What the dialog handed to UpdateLayeredWindow.
struct Pushed {
    int calls = 0;
    SIZE size{};
    POINT destination{};
    BLENDFUNCTION blend{};
    DWORD flags = 0;
    std::vector<uint8_t> pixels;  // bottom-up BGRA rows, as in the DIB
};
Pushed pushed;
UpdateLayeredWindowFn systemUpdate = nullptr;

BOOL WINAPI RecordingUpdate(HWND window, HDC screen, POINT* destination, SIZE* size, HDC source, POINT* origin,
                            COLORREF key, BLENDFUNCTION* blend, DWORD flags) {
    ++pushed.calls;
    pushed.size = *size;
    pushed.destination = *destination;
    pushed.blend = *blend;
    pushed.flags = flags;
    DIBSECTION dib{};
    if (GetObject(GetCurrentObject(source, OBJ_BITMAP), sizeof dib, &dib) == sizeof dib && dib.dsBm.bmBits) {
        auto* bits = static_cast<const uint8_t*>(dib.dsBm.bmBits);
        pushed.pixels.assign(bits, bits + size_t(dib.dsBm.bmWidthBytes) * dib.dsBm.bmHeight);
    }
    return systemUpdate(window, screen, destination, size, source, origin, key, blend, flags);
}

// The picture: opaque red on the left, half-transparent green top right,
// fully transparent bottom right, one quarter-transparent blue pixel.
Gdiplus::Bitmap* MakePicture() {
    auto* picture = new Gdiplus::Bitmap(kWidth, kHeight, PixelFormat32bppARGB);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            Gdiplus::Color colour = x < kWidth / 2      ? Gdiplus::Color(255, 255, 0, 0)
                                    : y < kHeight / 2 ? Gdiplus::Color(128, 0, 255, 0)
                                                      : Gdiplus::Color(0, 0, 0, 0);
            picture->SetPixel(x, y, colour);
        }
    picture->SetPixel(5, 40, Gdiplus::Color(64, 0, 0, 255));
    return picture;
}

class TestWidget : public CTranslucentWnd {
public:
    TestWidget(std::vector<TestWidget*>* drawn = nullptr) : drawn_(drawn) {}
    void DrawOn(Gdiplus::Graphics&) override {
        ++draws;
        if (drawn_) drawn_->push_back(this);
    }
    void Change() { NotifyChanged(); }
    int draws = 0;

private:
    std::vector<TestWidget*>* drawn_;
};

class TestPair : public CTranslucentDialog {
public:
    TestPair() : CTranslucentDialog(IDD_TEST_TRANSLUCENT, MakePicture(), nullptr) {
        // The system's move loop would wait for the mouse: the commands are
        // recorded instead of run.
        OnMessage(WM_SYSCOMMAND, [this](WPARAM command, LPARAM) {
            systemCommands.push_back(command);
            return LRESULT(0);
        });
    }
    std::function<void(TestPair&)> onInitWidgets;
    std::vector<WPARAM> systemCommands;

protected:
    CStandardDialog* MakeControlDialog() override {
        auto* controls = new CStandardDialog(IDD_TEST_CONTROLS, RGB(0, 0, 0), this);
        controls->SetPartner(this);
        return controls;
    }
    void OnInitWidgets() override {
        if (onInitWidgets) onInitWidgets(*this);
    }
};

RECT WindowRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

RECT WorkArea() {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

class LayeredPair : public testing::Test {
protected:
    static void SetUpTestSuite() {
        systemUpdate = RecordUpdateLayeredWindow(&RecordingUpdate);
    }
    static void TearDownTestSuite() {
        RecordUpdateLayeredWindow(nullptr);
    }
    void SetUp() override { pushed = Pushed{}; }
};

// The thread's dialogs, and how many of them are visible (the thread's other
// windows, such as the system's input-method window, come and go by themselves).
struct ThreadWindows {
    int all = 0;
    int visible = 0;
};
ThreadWindows CountThreadWindows() {
    ThreadWindows counted;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM counts) {
            auto* c = reinterpret_cast<ThreadWindows*>(counts);
            wchar_t name[16] = {};
            GetClassNameW(window, name, 16);
            if (std::wcscmp(name, L"#32770") != 0) return TRUE;
            ++c->all;
            if (IsWindowVisible(window)) ++c->visible;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&counted));
    return counted;
}

TEST(DialogMadeAhead, StaysHiddenUntilTheThreadTakesItsMessagesAndThenGoes) {
    Pump();
    ThreadWindows before = CountThreadWindows();
    MakeDialogAhead(IDD_TEST_TRANSLUCENT);
    ThreadWindows made = CountThreadWindows();
    EXPECT_EQ(made.all, before.all + 1) << "kept while the real dialog is made";
    EXPECT_EQ(made.visible, before.visible);
    Pump();
    EXPECT_EQ(CountThreadWindows().all, before.all) << "gone once messages are taken";
}

TEST_F(LayeredPair, TakesThePictureSizeCentredInTheWorkArea) {
    TestPair pair;
    ASSERT_TRUE(pair.Create());
    RECT window = WindowRect(pair.Hwnd());
    EXPECT_EQ(window.right - window.left, kWidth);
    EXPECT_EQ(window.bottom - window.top, kHeight);
    RECT companion = WindowRect(pair.ControlDialog()->Hwnd());
    EXPECT_TRUE(EqualRect(&window, &companion));
    // Centred for the size the picture has with the frame of the template's
    // style (an overlapped dialog gets a caption), though the frame then goes.
    RECT framed{0, 0, kWidth, kHeight};
    AdjustWindowRect(&framed, WS_CAPTION | WS_SYSMENU, FALSE);
    ASSERT_GT(framed.bottom - framed.top, kHeight) << "the frame adds to the size";
    RECT work = WorkArea();
    EXPECT_EQ(window.left, work.left + (work.right - work.left - (framed.right - framed.left)) / 2);
    EXPECT_EQ(window.top, work.top + (work.bottom - work.top - (framed.bottom - framed.top)) / 2);
    // A caption-less popup now.
    LONG_PTR style = GetWindowLongPtrW(pair.Hwnd(), GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE((style & WS_CAPTION) == WS_CAPTION);
}

TEST_F(LayeredPair, WithoutCentringKeepsTheTemplatePlace) {
    TestPair pair;
    pair.SetCentreOnCreate(false);
    ASSERT_TRUE(pair.Create());
    RECT window = WindowRect(pair.Hwnd());
    EXPECT_EQ(window.left, 0);
    EXPECT_EQ(window.top, 0);
    EXPECT_EQ(window.right, kWidth);
}

TEST_F(LayeredPair, CompanionFollowsMoves) {
    TestPair pair;
    ASSERT_TRUE(pair.Create());
    SetWindowPos(pair.Hwnd(), nullptr, 100, 120, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    RECT companion = WindowRect(pair.ControlDialog()->Hwnd());
    EXPECT_EQ(companion.left, 100);
    EXPECT_EQ(companion.top, 120);
    EXPECT_EQ(companion.right - companion.left, kWidth);
}

TEST_F(LayeredPair, DraggingStopsAtTheWorkArea) {
    TestPair pair;
    ASSERT_TRUE(pair.Create());
    RECT work = WorkArea();
    RECT proposed{work.left - 30, work.bottom - 20, work.left - 30 + kWidth, work.bottom - 20 + kHeight};
    pair.Send(WM_MOVING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&proposed));
    EXPECT_EQ(proposed.left, work.left);
    EXPECT_EQ(proposed.bottom, work.bottom);
    EXPECT_EQ(proposed.right - proposed.left, kWidth);
    EXPECT_EQ(proposed.bottom - proposed.top, kHeight);
}

TEST_F(LayeredPair, APressOnThePictureDragsItUnlessDraggingIsOff) {
    TestPair pair;
    ASSERT_TRUE(pair.Create());
    pair.Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(pair.systemCommands, std::vector<WPARAM>{SC_MOVE | HTCAPTION}) << "the system's move loop";
    pair.systemCommands.clear();
    pair.SetDraggable(false);
    pair.Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_TRUE(pair.systemCommands.empty());
}

TEST_F(LayeredPair, PushesThePremultipliedPictureOnce) {
    TestPair pair;
    ASSERT_TRUE(pair.Create());
    ASSERT_EQ(pushed.calls, 1);
    EXPECT_EQ(pushed.size.cx, kWidth);
    EXPECT_EQ(pushed.size.cy, kHeight);
    RECT window = WindowRect(pair.Hwnd());
    EXPECT_EQ(pushed.destination.x, window.left);
    EXPECT_EQ(pushed.destination.y, window.top);
    EXPECT_EQ(pushed.flags, DWORD(ULW_ALPHA));
    EXPECT_EQ(pushed.blend.SourceConstantAlpha, 255);
    EXPECT_EQ(pushed.blend.AlphaFormat, AC_SRC_ALPHA);
    ASSERT_EQ(pushed.pixels.size(), size_t(kWidth) * kHeight * 4);

    auto pixel = [](int x, int y) {  // B, G, R, A of the picture's (x, y)
        const uint8_t* p = &pushed.pixels[(size_t(kHeight - 1 - y) * kWidth + x) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    auto matches = [](std::vector<int> got, std::vector<int> want) {
        for (size_t i = 0; i < 4; ++i)
            if (std::abs(got[i] - want[i]) > 1) return false;
        return true;
    };
    EXPECT_TRUE(matches(pixel(3, 3), {0, 0, 255, 255}));      // opaque red
    EXPECT_TRUE(matches(pixel(50, 10), {0, 128, 0, 128}));    // green at half, premultiplied
    EXPECT_TRUE(matches(pixel(50, 40), {0, 0, 0, 0}));        // nothing
    EXPECT_TRUE(matches(pixel(5, 40), {64, 0, 0, 64}));       // blue at a quarter
}

// A background still being written is not touched until it is waited for,
// once, before anything is pushed; one that cannot be had ends the pair
// before it shows.
TEST_F(LayeredPair, WaitsForItsBackgroundBeforeDrawingAndEndsUnshownWithoutIt) {
    for (bool decoded : {true, false}) {
        SCOPED_TRACE(decoded ? "decoded" : "not decoded");
        pushed = Pushed{};
        TestPair pair;
        int asked = 0, pushedWhenAsked = -1;
        SIZE sizeWhenAsked{};
        // A size the picture does not have: the window takes it from what it
        // was told, not from the bitmap still being written.
        const SIZE declared{kWidth + 10, kHeight + 6};
        pair.SetBackgroundPending(declared, [&] {
            ++asked;
            pushedWhenAsked = pushed.calls;
            RECT r = WindowRect(pair.Hwnd());
            sizeWhenAsked = {r.right - r.left, r.bottom - r.top};
            return decoded;
        });
        EXPECT_EQ(pair.Create(), decoded);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(pushedWhenAsked, 0);
        EXPECT_EQ(sizeWhenAsked.cx, declared.cx);
        EXPECT_EQ(sizeWhenAsked.cy, declared.cy);
        EXPECT_EQ(pushed.calls, decoded ? 1 : 0);
        EXPECT_EQ(pair.Hwnd() != nullptr, decoded);
        if (!decoded) {
            EXPECT_FALSE(IsWindow(pair.ControlDialog()->Hwnd())) << "the companion goes with it";
        }
    }
}

TEST_F(LayeredPair, ABatchOfWidgetChangesCostsOneRender) {
    TestWidget widget;
    TestPair pair;
    pair.onInitWidgets = [&](TestPair& self) {
        RECT r{0, 0, 10, 10};
        ASSERT_TRUE(widget.CreateEx(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, r, self.Hwnd(), 1));
        self.AddWidget(&widget);
    };
    ASSERT_TRUE(pair.Create());
    int renders = pushed.calls;
    widget.Change();
    EXPECT_EQ(pushed.calls, renders + 1);

    pair.BeginDeferredRender();
    widget.Change();
    widget.Change();
    widget.Change();
    EXPECT_EQ(pushed.calls, renders + 1);
    pair.EndDeferredRender();
    EXPECT_EQ(pushed.calls, renders + 2);

    pair.EndDeferredRender();  // no batch open: nothing
    EXPECT_EQ(pushed.calls, renders + 2);
    pair.BeginDeferredRender();
    pair.BeginDeferredRender();  // ends the first batch
    EXPECT_EQ(pushed.calls, renders + 3);
    widget.Change();
    EXPECT_EQ(pushed.calls, renders + 3);
    pair.EndDeferredRender();
    EXPECT_EQ(pushed.calls, renders + 4);
}

TEST_F(LayeredPair, DrawsVisibleWidgetsInOrderOncePerRegistration) {
    std::vector<TestWidget*> drawn;
    TestWidget shown(&drawn), hidden(&drawn), last(&drawn);
    TestPair pair;
    pair.onInitWidgets = [&](TestPair& self) {
        RECT r{0, 0, 10, 10};
        ASSERT_TRUE(shown.CreateEx(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, r, self.Hwnd(), 1));
        ASSERT_TRUE(hidden.CreateEx(0, L"STATIC", L"", WS_CHILD, r, self.Hwnd(), 2));
        ASSERT_TRUE(last.CreateEx(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, r, self.Hwnd(), 3));
        self.AddWidget(&shown);
        self.AddWidget(&last);
        self.AddWidget(&shown);
        self.AddWidget(&hidden);
    };
    ASSERT_TRUE(pair.Create());
    // Registration order, later ones over earlier ones; hidden ones skipped.
    EXPECT_EQ(drawn, (std::vector<TestWidget*>{&shown, &last, &shown}));
    EXPECT_EQ(shown.draws, 2);
    EXPECT_EQ(hidden.draws, 0);
    drawn.clear();
    pair.RemoveWidget(&last);

    ShowWindow(hidden.Hwnd(), SW_SHOW);
    ShowWindow(shown.Hwnd(), SW_HIDE);
    pair.RenderLayered();
    EXPECT_EQ(shown.draws, 2);
    EXPECT_EQ(hidden.draws, 1);

    pair.RemoveWidget(&shown);  // the first of the two entries
    ShowWindow(shown.Hwnd(), SW_SHOW);
    pair.RenderLayered();
    EXPECT_EQ(shown.draws, 3);
}

TEST_F(LayeredPair, EscapeInTheControlDialogClosesBoth) {
    TestPair pair;
    HWND controls = nullptr;
    pair.onInitWidgets = [&](TestPair& self) {
        controls = self.ControlDialog()->Hwnd();
        PostMessageW(controls, WM_KEYDOWN, VK_ESCAPE, 0);
    };
    EXPECT_EQ(pair.DoModal(), IDCANCEL);
    EXPECT_FALSE(IsWindow(controls));
    EXPECT_EQ(pair.Hwnd(), nullptr);
}

TEST_F(LayeredPair, EnterInTheControlDialogClosesBoth) {
    static TestPair* running = nullptr;
    TestPair pair;
    running = &pair;
    HWND controls = nullptr;
    pair.onInitWidgets = [&](TestPair& self) {
        controls = self.ControlDialog()->Hwnd();
        PostMessageW(controls, WM_KEYDOWN, VK_RETURN, 0);
        // Should Enter close nothing, the pair ends with 99 after a while.
        SetTimer(self.Hwnd(), 1, 5000, [](HWND, UINT, UINT_PTR, DWORD) { running->EndDialog(99); });
    };
    // The control dialog closes its partner (WM_CLOSE), which ends as cancelled.
    EXPECT_EQ(pair.DoModal(), IDCANCEL);
    EXPECT_FALSE(IsWindow(controls));
    EXPECT_EQ(pair.Hwnd(), nullptr);
}

TEST_F(LayeredPair, TheCloseCommandOfTheControlDialogClosesBoth) {
    TestPair pair;
    HWND controls = nullptr;
    pair.onInitWidgets = [&](TestPair& self) {
        controls = self.ControlDialog()->Hwnd();
        PostMessageW(controls, WM_SYSCOMMAND, SC_CLOSE, 0);
    };
    EXPECT_EQ(pair.DoModal(), IDCANCEL);
    EXPECT_FALSE(IsWindow(controls));
}

// Made, the pair stays inactive while it is hidden (activating it then
// would add to the time before it shows); shown by its loop with its
// controls made after (as the launcher is), the picture is the active window
// and holds the focus (activated once the controls are made, not by the
// show), and whoever asked is told once it has shown.
TEST_F(LayeredPair, IsActivatedOnceItsControlsAreMadeNotBeforeAndThenTellsItHasShown) {
    for (bool controlsAfterShowing : {false, true}) {
        SCOPED_TRACE(controlsAfterShowing ? "controls after showing" : "controls with the picture");
        TestPair made;
        made.SetControlsAfterShowing(controlsAfterShowing);
        ASSERT_TRUE(made.Create());
        EXPECT_NE(GetActiveWindow(), made.Hwnd());
    }
    static TestPair* running = nullptr;
    static HWND activeWhenShown = nullptr, focusWhenShown = nullptr;
    TestPair pair;
    running = &pair;
    pair.SetControlsAfterShowing(true);
    HWND picture = nullptr;
    pair.onInitWidgets = [&](TestPair& self) {
        picture = self.Hwnd();
        // Once the loop runs (and the posted controls are made), look and end.
        SetTimer(self.Hwnd(), 1, 50, [](HWND, UINT, UINT_PTR, DWORD) {
            activeWhenShown = GetActiveWindow();
            focusWhenShown = GetFocus();
            running->EndDialog(IDOK);
        });
    };
    // Once shown, with its controls made: told once.
    int told = 0;
    bool shownWhenTold = false, controlsWhenTold = false;
    pair.SetOnShown([&] {
        ++told;
        shownWhenTold = IsWindowVisible(picture) != FALSE;
        controlsWhenTold = pair.ControlDialog() && IsWindowVisible(pair.ControlDialog()->Hwnd());
    });
    EXPECT_EQ(pair.DoModal(), IDOK);
    EXPECT_EQ(activeWhenShown, picture);
    EXPECT_EQ(focusWhenShown, picture);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(shownWhenTold);
    EXPECT_TRUE(controlsWhenTold);
}

TEST_F(LayeredPair, ControlDialogIsColourKeyed) {
    TestPair pair;
    ASSERT_TRUE(pair.Create());
    HWND controls = pair.ControlDialog()->Hwnd();
    EXPECT_TRUE(GetWindowLongPtrW(controls, GWL_EXSTYLE) & WS_EX_LAYERED);
    COLORREF key = 1;
    DWORD flags = 0;
    BYTE alpha = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(controls, &key, &alpha, &flags));
    EXPECT_EQ(key, RGB(0, 0, 0));
    EXPECT_EQ(flags & LWA_COLORKEY, DWORD(LWA_COLORKEY));
    // Its background is painted in the key colour.
    HDC dc = GetDC(controls);
    HBRUSH brush = reinterpret_cast<HBRUSH>(
        SendMessageW(controls, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), LPARAM(controls)));
    ReleaseDC(controls, dc);
    LOGBRUSH description{};
    ASSERT_TRUE(GetObject(brush, sizeof description, &description));
    EXPECT_EQ(description.lbColor, RGB(0, 0, 0));
    Pump();
}

}  // namespace
