// The modal loop's pre-translation: the target window and its parents
// first, then the main window, which also sees other windows' messages.
#include "platform/dialog_win.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "test_resources.h"

namespace {

// Recorder answers this by ending its dialog with IDOK. The tests post it after the key, so the
// key has gone through the loop before the loop ends.
constexpr UINT kEnd = WM_APP + 1;
std::vector<std::string> seen;  // "<who>:<what>", in order

// Notes a key press at two stages: when the loop offers it before translation, and when it arrives
// as an ordinary message. Comparing `seen` with the expected list therefore checks both the order
// of the offers and whether the key was dispatched at all.
class Recorder : public Dialog {
public:
    Recorder(const char* name, bool swallow) : Dialog(IDD_TEST_HOST, nullptr), name_(name), swallow_(swallow) {
        OnMessage(kEnd, [this](WPARAM, LPARAM) {
            EndDialog(IDOK);
            return LRESULT(0);
        });
        OnMessage(WM_KEYDOWN, [this](WPARAM, LPARAM) {
            seen.push_back(std::string(name_) + ":dispatched");
            return LRESULT(0);
        });
        OnMessage(WM_TIMER, [this](WPARAM id, LPARAM) {
            // A window timer repeats until killed; stopping it first makes onTimer run once.
            KillTimer(Hwnd(), id);
            if (onTimer) onTimer();
            return LRESULT(0);
        });
    }
    BOOL PreTranslateMessage(MSG* message) override {
        // Only keys are recorded or swallowed. A timer or kEnd passes even with swallow_ set,
        // otherwise such a dialog could hold up the end of the loop.
        if (message->message != WM_KEYDOWN) return FALSE;
        seen.push_back(std::string(name_) + ":pretranslated");
        return swallow_;
    }
    std::function<void()> onTimer;

private:
    const char* name_;
    bool swallow_;
};

// Records the key but never swallows it, so the offer goes on to the parents.
class Child : public Window {
public:
    BOOL PreTranslateMessage(MSG* message) override {
        if (message->message == WM_KEYDOWN) seen.push_back("child:pretranslated");
        return FALSE;
    }
};

class ModalLoop : public testing::Test {
protected:
    void SetUp() override { seen.clear(); }
    // The main window is a local of the test body, so the pointer must not outlive the test.
    void TearDown() override { Dialog::SetMainWindow(nullptr); }
};

// No "dispatched" entry is expected: the key ends up at the STATIC child, which is no Recorder.
TEST_F(ModalLoop, TargetThenParentsThenTheMainWindow) {
    Recorder main("main", false), modal("modal", false);
    Child child;
    ASSERT_TRUE(main.Create());
    Dialog::SetMainWindow(&main);
    // Once the modal loop runs: a key for a child of the modal dialog.
    main.onTimer = [&] {
        RECT r{0, 0, 10, 10};
        ASSERT_TRUE(child.CreateEx(0, L"STATIC", L"", WS_CHILD, r, modal.Hwnd(), 5));
        PostMessageW(child.Hwnd(), WM_KEYDOWN, 'A', 0);
        PostMessageW(modal.Hwnd(), kEnd, 0, 0);
    };
    // Set before DoModal, because DoModal does not return until the dialog ends. The timer fires
    // inside the modal loop, when modal.Hwnd() exists.
    SetTimer(main.Hwnd(), 1, 10, nullptr);
    EXPECT_EQ(modal.DoModal(), IDOK);
    EXPECT_EQ(seen, (std::vector<std::string>{"child:pretranslated", "modal:pretranslated", "main:pretranslated"}));
}

TEST_F(ModalLoop, TheMainWindowMaySwallowAnotherWindowsMessage) {
    Recorder main("main", true), other("other", false), modal("modal", false);
    ASSERT_TRUE(main.Create());
    ASSERT_TRUE(other.Create());
    Dialog::SetMainWindow(&main);
    main.onTimer = [&] {
        PostMessageW(other.Hwnd(), WM_KEYDOWN, 'A', 0);
        PostMessageW(modal.Hwnd(), kEnd, 0, 0);
    };
    SetTimer(main.Hwnd(), 1, 10, nullptr);
    EXPECT_EQ(modal.DoModal(), IDOK);
    // The key was meant for `other`, yet "other:dispatched" is missing because main returned TRUE.
    EXPECT_EQ(seen, (std::vector<std::string>{"other:pretranslated", "main:pretranslated"}));
}

TEST_F(ModalLoop, AMessageNobodySwallowsIsDispatched) {
    Recorder modal("modal", false);
    Recorder other("other", false);
    ASSERT_TRUE(other.Create());
    other.onTimer = [&] {
        PostMessageW(other.Hwnd(), WM_KEYDOWN, 'A', 0);
        PostMessageW(modal.Hwnd(), kEnd, 0, 0);
    };
    SetTimer(other.Hwnd(), 1, 10, nullptr);
    EXPECT_EQ(modal.DoModal(), IDOK);
    EXPECT_EQ(seen, (std::vector<std::string>{"other:pretranslated", "other:dispatched"}));
}

TEST_F(ModalLoop, TheOwnerIsDisabledWhileTheDialogRuns) {
    Recorder owner("owner", false);
    ASSERT_TRUE(owner.Create());
    Dialog modal(IDD_TEST_HOST, &owner);
    // Starts as true, so the test fails if the timer never gets to sample the state.
    bool ownerEnabledDuring = true;
    owner.onTimer = [&] {
        ownerEnabledDuring = IsWindowEnabled(owner.Hwnd()) != FALSE;
        PostMessageW(modal.Hwnd(), WM_CLOSE, 0, 0);
    };
    SetTimer(owner.Hwnd(), 1, 10, nullptr);
    EXPECT_EQ(modal.DoModal(), IDCANCEL) << "closing a dialog cancels it";
    EXPECT_FALSE(ownerEnabledDuring);
    EXPECT_TRUE(IsWindowEnabled(owner.Hwnd()));
    EXPECT_EQ(modal.Hwnd(), nullptr);
}

TEST(CreationHook, SkipsTheInputMethodWindowTheSystemMakesFirst) {
    WNDCLASSW imeClass{};
    // The class is registered only where the system has none, since registering a name twice
    // fails.
    if (!GetClassInfoW(nullptr, L"IME", &imeClass)) {
        imeClass.lpfnWndProc = DefWindowProcW;
        imeClass.hInstance = GetModuleHandleW(nullptr);
        imeClass.lpszClassName = L"IME";
        ASSERT_TRUE(RegisterClassW(&imeClass));
    }
    Window target;
    HWND ime = nullptr, created = nullptr;
    {
        // Both windows are created while the hook is active. It has to let the IME window pass and
        // attach `target` to the STATIC one that follows.
        CreationHook hook(&target);
        ime = CreateWindowExW(0, L"IME", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        created = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    ASSERT_TRUE(ime);
    ASSERT_TRUE(created);
    EXPECT_EQ(target.Hwnd(), created);
    EXPECT_EQ(Window::FromHandle(ime), nullptr);
    DestroyWindow(ime);
}

// A visible template whose OnInitDialog asks for the default focus, made
// while another window is active: made with Create it takes the activation,
// made with CreateShownInactive it shows and leaves the active window be.
TEST(ModelessDialog, MadeShownInactiveItLeavesTheActiveWindowActive) {
    for (bool inactive : {false, true}) {
        SCOPED_TRACE(inactive ? "CreateShownInactive" : "Create");
        Dialog active(IDD_TEST_HOST, nullptr);
        ASSERT_TRUE(active.Create());
        SetActiveWindow(active.Hwnd());
        ASSERT_EQ(GetActiveWindow(), active.Hwnd());
        Dialog joining(IDD_TEST_CONTROLS, &active);
        ASSERT_TRUE(inactive ? joining.CreateShownInactive() : joining.Create());
        EXPECT_TRUE(IsWindowVisible(joining.Hwnd()));
        EXPECT_EQ(GetActiveWindow(), inactive ? active.Hwnd() : joining.Hwnd());
        joining.DestroyWindow();
        active.DestroyWindow();
    }
}

}  // namespace
