// The game's side windows made by the real game window: the GM chat window
// (its page lookup against a loopback account interface, its layout, the
// GM's naming and the flashing GM button), and the server list panel
// (filled from the settings: switching, the title rewrite, log-out).
// The server brings winsock2.h, which must come before <windows.h>.
#include "loopback_server.h"

#include <gtest/gtest.h>

#include <mmsystem.h>

#include <cstring>
#include <memory>
#include <algorithm>

#include "game/game_dialog_callback_win.h"
#include "game/game_window_fixture.h"
#include "game/gm_chat_window_win.h"
#include "game/layout_win.h"
#include "game/server_list_dialog_win.h"
#include "game/title_band_pixels.h"
#include "res/resource.h"

namespace {

// platform=p, gkey=g, skey=s7 (from the game URL), type 2, signing key
// "secretKEY": md5("pgs72#secretKEY").
const std::string kChatLookupPath = "/api/?platform=p&gkey=g&skey=s7&type=2&sign=b74465551ac2a43e9ea3912971809905";
// "GM小美" in GBK.
const std::string kGmNameGbk = "GM\xD0\xA1\xC3\xC0";

LoopbackReply Reply(int status, const std::string& body) {
    LoopbackReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

std::string WindowTextOf(HWND window) {
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

class SideWindows : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GetOEMCP(), 936u) << "the players' code page";
        config_ = LoadSampleConfig();
        recorder_ = RestartRecorder::Make(L"side-windows");
    }

    // Makes the game window against `server` as the platform (it is run by Play).
    void Make(LoopbackServer& server) {
        GlobalSettings& s = config_->Settings();
        std::strcpy(s.urlplatform, server.Address("/api/").c_str());
        std::strcpy(s.platform, "p");
        std::strcpy(s.gkey, "g");
        std::strcpy(s.sign, "secretKEY");
        dialog_ = std::make_unique<CGameDialog>(*config_);
        dialog_->SetPageUrl(server.Address("/game/play?skey=7&lang=zh"));
        dialog_->SetRestartProgram(recorder_.path);
    }
    // The steps begin once the platform's answers are in (the names, the
    // chat page): the window shows before them.
    INT_PTR Play(std::vector<Step> steps) {
        steps.insert(steps.begin(), WaitUntil([this] { return dialog_->AccountLookupsOver(); }, 30000));
        return PlayModal(*dialog_, std::move(steps));
    }

    CGmChatWnd* Chat() const { return dialog_->GmChat(); }
    CxSkinButton* GmButton() const { return dialog_->FindButtonByType(kGmChatButtonType); }
    const GameButtonItem& GmRecord() const { return config_->GameButtons()[size_t(GmButton()->GetRecordIndex())]; }
    void Command(UINT id) const { PostMessageW(dialog_->Hwnd(), WM_COMMAND, id, 0); }

    std::unique_ptr<CClientConfig> config_;
    RestartRecorder recorder_;
    std::unique_ptr<CGameDialog> dialog_;
};

// --- The GM chat window -------------------------------------------------------------

TEST_F(SideWindows, TheChatWindowIsMadeHiddenAndOpensThePageThePlatformNames) {
    LoopbackServer server({{kChatLookupPath, Reply(200, R"({"errno":"0","data":{"gsurl":"GSURL"}})")}});
    std::string chatPage = server.Address("/gm/chat?room=9");
    server.SetRoute(kChatLookupPath, Reply(200, R"({"data":{"gsurl":")" + chatPage + R"("}})"));
    server.SetRoute("/gm/chat?room=9", Reply(200, "<html>chat</html>"));
    WorkAreaOverride workArea({60, 40, 1920, 1080});
    Make(server);
    Play({Do([&] {
              ASSERT_TRUE(Chat());
              EXPECT_FALSE(IsWindowVisible(Chat()->Hwnd())) << "hidden until the GM button is pressed";
              EXPECT_TRUE(Chat()->ChatPageFound());
              EXPECT_EQ(Chat()->ChatPageAddress(), chatPage);
              // A top-level popup of its own, 438 x 413 (page 434 x 383, border
              // 4, band 26), centred by the work area's right and bottom
              // edges halved: (1920 - 438) / 2 = 741, (1080 - 413) / 2 = 333.
              EXPECT_EQ(GetParent(Chat()->Hwnd()), nullptr);
              EXPECT_TRUE(GetWindowLongPtrW(Chat()->Hwnd(), GWL_STYLE) & WS_POPUP);
              RECT expected{741, 333, 741 + 438, 333 + 413};
              RECT actual = WindowRectOf(Chat()->Hwnd());
              EXPECT_TRUE(EqualRect(&expected, &actual));
              // The page under the title band, the close button from the first title button.
              RECT page = ChildRectOf(Chat()->Browser()->Hwnd());
              RECT pageExpected{2, 28, 436, 411};
              EXPECT_TRUE(EqualRect(&page, &pageExpected));
              EXPECT_EQ(GetDlgCtrlID(Chat()->Browser()->Hwnd()), 170);
              // [gamebutton1], the close button (x=-34, y=4, picture 26 x 22):
              // left = 434 - 34 - 4 / 2 = 398, top = 4 / 2 + 4 = 6.
              RECT close = ChildRectOf(Chat()->CloseButton()->Hwnd());
              RECT closeExpected{398, 6, 398 + 26, 6 + 22};
              EXPECT_TRUE(EqualRect(&close, &closeExpected));
              EXPECT_EQ(GetDlgCtrlID(Chat()->CloseButton()->Hwnd()), 185) << "180 + the close type";
          }),
          WaitUntil([&] {
              for (const std::string& path : server.RequestPaths())
                  if (path == "/gm/chat?room=9") return true;
              return false;
          })});
    std::vector<std::string> paths = server.RequestPaths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(std::count(paths.begin(), paths.end(), kChatLookupPath), 1) << "one signed type-2 request";
    for (const std::string& line : server.RequestLines())
        EXPECT_EQ(line.find("secretKEY"), std::string::npos) << "the signing key never travels";
}

struct ChatLookupCase {
    const char* name;
    int status;
    std::string reply;
};

class ChatLookupFailures : public SideWindows, public testing::WithParamInterface<ChatLookupCase> {};

TEST_P(ChatLookupFailures, LeaveTheWindowWithoutAPage) {
    LoopbackServer server({{kChatLookupPath, Reply(GetParam().status, GetParam().reply)}});
    Make(server);
    Play({Do([&] {
        ASSERT_TRUE(Chat()) << "the window exists all the same";
        EXPECT_FALSE(Chat()->ChatPageFound()) << GetParam().name;
        EXPECT_TRUE(Chat()->Browser()) << "with its page host, black";
        EXPECT_TRUE(dialog_->IsSetUpDone());
    })});
}

INSTANTIATE_TEST_SUITE_P(
    , ChatLookupFailures,
    testing::Values(ChatLookupCase{"data a string", 200, R"({"data":"http://127.0.0.1/gm"})"},
                    ChatLookupCase{"gsurl a number", 200, R"({"data":{"gsurl":7}})"},
                    ChatLookupCase{"gsurl empty", 200, R"({"data":{"gsurl":""}})"},
                    ChatLookupCase{"status 500", 500, R"({"data":{"gsurl":"http://127.0.0.1/gm"}})"},
                    ChatLookupCase{"not JSON", 200, "<html>busy</html>"},
                    // The page would get window.external: never a file or a share.
                    ChatLookupCase{"a share", 200, R"({"data":{"gsurl":"file://server/share/chat.html"}})"},
                    ChatLookupCase{"a local file", 200, R"({"data":{"gsurl":"C:\\chat.html"}})"}));

TEST_F(SideWindows, NoPlatformAtAllStillMakesTheChatWindow) {
    unsigned short port;
    {
        LoopbackServer gone(200, "");
        port = gone.Port();
    }
    LoopbackServer unused(404, "");
    Make(unused);
    std::strcpy(config_->Settings().urlplatform, ("http://127.0.0.1:" + std::to_string(port) + "/api/").c_str());
    Play({Do([&] {
        ASSERT_TRUE(Chat());
        EXPECT_FALSE(Chat()->ChatPageFound());
    })});
}

TEST_F(SideWindows, TheChatPageNamesTheGmOnTheButtonKeepingItsRightEdge) {
    LoopbackServer server(404, "");
    Make(server);
    Play({Do([&] {
        ASSERT_TRUE(Chat());
        EXPECT_FALSE(IsShown(GmButton()->Hwnd())) << "waiting for a name";
        const GameButtonItem before = GmRecord();
        EXPECT_EQ(CallAsScript(Chat()->Bridge(), L"getGsName", {TextArgument(L"GM小美")}), S_OK);

        EXPECT_FALSE(dialog_->GmButtonWaiting());
        EXPECT_EQ(WindowTextOf(Chat()->Hwnd()), kGmNameGbk) << "the chat window's title";
        EXPECT_EQ(WindowTextOf(GmButton()->Hwnd()), kGmNameGbk) << "the button's caption";
        HDC dc = GetDC(GmButton()->Hwnd());
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc, &metrics);
        ReleaseDC(GmButton()->Hwnd(), dc);
        const GameButtonItem after = GmRecord();
        EXPECT_EQ(after.width, metrics.tmMaxCharWidth * 4) << "four characters";
        EXPECT_EQ(after.x + after.width, before.x + before.width) << "the right edge stays";
        EXPECT_TRUE(IsShown(GmButton()->Hwnd()));
        RECT shown = ChildRectOf(GmButton()->Hwnd());
        EXPECT_EQ(shown.right - shown.left, after.width) << "laid out again";

        // The same name again: the button stays where the first put it.
        EXPECT_EQ(CallAsScript(Chat()->Bridge(), L"getGsName", {TextArgument(L"GM小美")}), S_OK);
        EXPECT_EQ(GmRecord().x, after.x);
        EXPECT_EQ(GmRecord().width, after.width);
        // Not a text: nothing changes.
        EXPECT_EQ(CallAsScript(Chat()->Bridge(), L"getGsName", {NumberArgument(3)}), S_OK);
        EXPECT_EQ(WindowTextOf(GmButton()->Hwnd()), kGmNameGbk);
    })});
}

// A new name moves the GM button alone: it paints, the other title buttons
// and the page do not.
TEST_F(SideWindows, ANewGmNamePaintsTheGmButtonAndNothingElseOfTheBand) {
    LoopbackServer server(404, "");
    Make(server);
    Play({Do([&] {
        ASSERT_TRUE(Chat());
        EXPECT_EQ(CallAsScript(Chat()->Bridge(), L"getGsName", {TextArgument(L"GM")}), S_OK);
        UpdateWindow(dialog_->Hwnd());
        RECT first = ChildRectOf(GmButton()->Hwnd());
        PaintCounter paints;
        EXPECT_EQ(CallAsScript(Chat()->Bridge(), L"getGsName", {TextArgument(L"GM\u5c0f\u7f8e\u4e8c\u53f7")}), S_OK);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        RECT moved = ChildRectOf(GmButton()->Hwnd());
        EXPECT_NE(moved.left, first.left) << "wider, the right edge kept";
        EXPECT_EQ(moved.right, first.right);
        EXPECT_GE(paints.Of(GmButton()->Hwnd()), 1) << "the button shows its new name";
        for (const auto& button : dialog_->Buttons())
            if (button.get() != GmButton()) EXPECT_EQ(paints.Of(button->Hwnd()), 0) << "button " << int(button->GetTag());
        EXPECT_EQ(paints.Of(dialog_->Browser()->Hwnd()), 0) << "the page stays";
    })});
}

TEST_F(SideWindows, TheGamePagesBridgeReachesTheChatWindowToo) {
    LoopbackServer server(404, "");
    Make(server);
    Play({Do([&] {
        EXPECT_EQ(CallAsScript(dialog_->Bridge(), L"getGsName", {TextArgument(L"GM")}), S_OK);
        EXPECT_EQ(WindowTextOf(GmButton()->Hwnd()), "GM");
        EXPECT_EQ(WindowTextOf(Chat()->Hwnd()), "GM");
    })});
}

TEST_F(SideWindows, TheChatWindowsCloseButtonHidesItAndTheGmButtonShowsIt) {
    LoopbackServer server(404, "");
    Make(server);
    Play({Do([&] {
              Command(kTitleButtonCommandBase + kGmChatButtonType);
          }),
          WaitUntil([&] { return IsWindowVisible(Chat()->Hwnd()) != FALSE; }), Do([&] {
              HWND close = Chat()->CloseButton()->Hwnd();
              SendMessageW(close, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
              SendMessageW(close, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
          }),
          WaitUntil([&] { return !IsWindowVisible(Chat()->Hwnd()); })});
}

// The system's ways to close a window, as the player reaches them.
struct ChatCloseCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class ChatWindowClosed : public SideWindows, public testing::WithParamInterface<ChatCloseCase> {};

TEST_P(ChatWindowClosed, IsHiddenLikeItsCloseButtonAndOpensAgain) {
    const ChatCloseCase& c = GetParam();
    LoopbackServer server(404, "");
    Make(server);
    HWND chat = nullptr;
    Play({Do([&] { Command(kTitleButtonCommandBase + kGmChatButtonType); }),
          WaitUntil([&] { return IsWindowVisible(Chat()->Hwnd()) != FALSE; }), Do([&] {
              chat = Chat()->Hwnd();
              PostMessageW(GetFocus() && GetAncestor(GetFocus(), GA_ROOT) == chat ? GetFocus() : chat, c.message,
                           c.wParam, c.lParam);
          }),
          WaitUntil([&] { return !IsWindow(chat) || !IsWindowVisible(chat); }), Do([&] {
              ASSERT_TRUE(IsWindow(chat)) << c.name << ": the chat window is gone for good";
              EXPECT_EQ(Chat()->Hwnd(), chat);
              EXPECT_TRUE(IsWindow(Chat()->Browser()->Hwnd())) << "its page lives on";
              Command(kTitleButtonCommandBase + kGmChatButtonType);
          }),
          WaitUntil([&] { return IsWindow(chat) && IsWindowVisible(chat); })});
}

INSTANTIATE_TEST_SUITE_P(
    , ChatWindowClosed,
    testing::Values(ChatCloseCase{"Alt+F4", WM_SYSKEYDOWN, VK_F4, LPARAM(0x203E0001)},  // the Alt bit (29) set
                    ChatCloseCase{"Close window on its taskbar button", WM_SYSCOMMAND, SC_CLOSE, 0},
                    ChatCloseCase{"WM_CLOSE", WM_CLOSE, 0, 0}),
    [](const testing::TestParamInfo<ChatCloseCase>& info) { return std::to_string(info.index); });

TEST_F(SideWindows, TheChatWindowKeepsItsSizeWhenItsBandIsDoubleClicked) {
    LoopbackServer server(404, "");
    Make(server);
    RECT before{};
    Play({Do([&] { Command(kTitleButtonCommandBase + kGmChatButtonType); }),
          WaitUntil([&] { return IsWindowVisible(Chat()->Hwnd()) != FALSE; }), Do([&] {
              HWND chat = Chat()->Hwnd();
              before = WindowRectOf(chat);
              // A double-click 10 pixels into its band, where it answers HTCAPTION,
              // and the system's maximise command (Win+Up, the taskbar's menu).
              POINT band{before.left + 100, before.top + 10};
              LRESULT hit = SendMessageW(chat, WM_NCHITTEST, 0, MAKELPARAM(band.x, band.y));
              PostMessageW(chat, WM_NCLBUTTONDBLCLK, WPARAM(hit), MAKELPARAM(band.x, band.y));
              PostMessageW(chat, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
          }),
          // Both have been handled once a message posted after them arrives.
          WaitUntil([&] { return true; }), Do([&] {
              HWND chat = Chat()->Hwnd();
              EXPECT_FALSE(IsZoomed(chat));
              RECT after = WindowRectOf(chat);
              EXPECT_TRUE(EqualRect(&before, &after)) << "now " << after.right - after.left << " x "
                                                      << after.bottom - after.top;
              EXPECT_FALSE(GetWindowLongPtrW(chat, GWL_STYLE) & WS_MAXIMIZEBOX) << "the system would offer it";
          })});
}

TEST_F(SideWindows, AnEnterOfTheChatPageIsMarkedForTheGameWindow) {
    LoopbackServer server(404, "");
    Make(server);
    Play({Do([&] {
        MSG enter{Chat()->Browser()->Hwnd(), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
        Window& game = *dialog_;
        // Without the mark the game window holds an Enter back from the dialog.
        EXPECT_FALSE(Chat()->EnterMarked());
        game.PreTranslateMessage(&enter);
        EXPECT_FALSE(Chat()->EnterMarked());
        // The chat window sees the key first and marks it; the game window takes the mark.
        Chat()->PreTranslateMessage(&enter);
        EXPECT_TRUE(Chat()->EnterMarked());
        game.PreTranslateMessage(&enter);
        EXPECT_FALSE(Chat()->EnterMarked()) << "taken by the game window";
        // Other keys leave no mark.
        MSG letter{Chat()->Browser()->Hwnd(), WM_KEYDOWN, 'A', 0, 0, {}};
        Chat()->PreTranslateMessage(&letter);
        EXPECT_FALSE(Chat()->EnterMarked());
    })});
}

TEST_F(SideWindows, TheCloseButtonDeletesTheChatWindowEvenWhenTheCloseIsCancelled) {
    LoopbackServer server(404, "");
    Make(server);
    Play({Do([&] {
              ASSERT_EQ(CallAsScript(Chat()->Bridge(), L"getNewMsg", {}), S_OK);
              EXPECT_NE(dialog_->GmFlashTimer(), 0u);
              Command(kTitleButtonCommandBase + kCloseButtonType);
          }),
          WaitUntil([&] {
              auto box = FindMessageBox();
              if (box) PostMessageW(box->window, WM_COMMAND, IDCANCEL, 0);
              return box.has_value();
          }),
          WaitUntil([&] { return !FindMessageBox(); }), Do([&] {
              EXPECT_EQ(Chat(), nullptr);
              EXPECT_TRUE(IsWindow(dialog_->Hwnd())) << "cancelled";
              EXPECT_EQ(dialog_->GmFlashTimer(), 0u) << "no flashing for a chat window that is gone";
              // The page's calls find no chat window and do nothing.
              EXPECT_EQ(CallAsScript(dialog_->Bridge(), L"getGsName", {TextArgument(L"GM")}), S_OK);
              EXPECT_EQ(CallAsScript(dialog_->Bridge(), L"getNewMsg", {}), S_OK);
              EXPECT_EQ(dialog_->GmFlashTimer(), 0u);
              EXPECT_EQ(WindowTextOf(GmButton()->Hwnd()), std::string(config_->GameButtons()[size_t(
                                                                            GmButton()->GetRecordIndex())].title));
              Command(kTitleButtonCommandBase + kGmChatButtonType);  // nothing to show
          })});
}

// A visible window of this thread owned by `owner` (a message box of its own).
HWND WindowOwnedBy(HWND owner) {
    struct Search {
        HWND owner;
        HWND found = nullptr;
    } search{owner};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            if (GetWindow(window, GW_OWNER) == s->owner && IsWindowVisible(window)) s->found = window;
            return !s->found;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A page's dialog of the engine's own class (prompt(), showModalDialog) and
// its loop, owned by `owner`: it ends when it is told IDOK. `hidden`: the
// loop runs before its window shows, its owner disabled as a modal loop
// leaves it. The dialog's window is kept in `*box` while it runs.
constexpr wchar_t kPageDialogClass[] = L"PageDialogFrame";
LRESULT CALLBACK PageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        DestroyWindow(window);
        PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);  // wakes the loop
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
void RunPageDialog(HWND owner, bool hidden, HWND* box) {
    WNDCLASSW type{};
    type.lpfnWndProc = &PageDialogProc;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = kPageDialogClass;
    RegisterClassW(&type);  // fails harmlessly once registered
    if (hidden) EnableWindow(owner, FALSE);
    *box = CreateWindowExW(0, kPageDialogClass, L"prompt", WS_POPUP | WS_CAPTION | (hidden ? 0 : WS_VISIBLE), 20, 20,
                           240, 120, owner, nullptr, type.hInstance, nullptr);
    MSG message;
    while (IsWindow(*box)) {
        BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0) PostQuitMessage(int(message.wParam));
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (hidden) EnableWindow(owner, TRUE);
    *box = nullptr;
}

// The chat page may be inside a modal loop of its own (a script's alert, a
// prompt of the engine's own dialog class, a file dialog) when the player
// presses the game window's close button: the chat window is hidden at
// once and destroyed only once that loop has returned, never under the
// page's running script.
TEST_F(SideWindows, TheCloseButtonDestroysTheChatWindowOnlyAfterItsPagesModalLoop) {
    static HWND chatWindow;
    static bool boxReturned;
    enum Loop { kMessageBox, kEngineDialog, kBeforeItsWindowShows };
    static Loop loop;
    static HWND pageDialog;
    for (Loop kind : {kMessageBox, kEngineDialog, kBeforeItsWindowShows}) {
        SCOPED_TRACE(kind == kMessageBox     ? "a message box"
                     : kind == kEngineDialog ? "a dialog of the engine's own class"
                                             : "a loop whose window does not show yet");
        LoopbackServer server(404, "");
        Make(server);
        chatWindow = nullptr;
        boxReturned = false;
        loop = kind;
        pageDialog = nullptr;
        HWND chatBox = nullptr;
        bool aliveUnderItsLoop = false, aliveAfterTheConfirmation = false;
        Play({Do([&] {
                  ASSERT_TRUE(Chat());
                  chatWindow = Chat()->Hwnd();
                  // The page's dialog: a modal loop owned by the chat window,
                  // run from a timer so that the steps go on inside it.
                  SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR timer, DWORD) {
                      KillTimer(nullptr, timer);
                      if (loop == kMessageBox)
                          MessageBoxW(chatWindow, L"from the chat page", L"alert", MB_OK);
                      else
                          RunPageDialog(chatWindow, loop == kBeforeItsWindowShows, &pageDialog);
                      boxReturned = true;
                  });
              }),
              WaitUntil([&] { return (chatBox = pageDialog ? pageDialog : WindowOwnedBy(chatWindow)) != nullptr; }),
              Do([&] {
                  Command(kTitleButtonCommandBase + kCloseButtonType);
              }),
              WaitUntil([&] {
                  HWND confirmation = WindowOwnedBy(dialog_->Hwnd());
                  if (!confirmation) return false;
                  aliveUnderItsLoop = IsWindow(chatWindow) && !IsWindowVisible(chatWindow) && !Chat();
                  PostMessageW(confirmation, WM_COMMAND, IDCANCEL, 0);
                  return true;
              }),
              WaitUntil([&] { return !WindowOwnedBy(dialog_->Hwnd()); }), Do([&] {
                  DWORD start = GetTickCount();
                  while (GetTickCount() - start < 300) {  // several retries
                      MSG message;
                      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
                      Sleep(10);
                  }
                  aliveAfterTheConfirmation = IsWindow(chatWindow) && !boxReturned;
                  PostMessageW(chatBox, WM_COMMAND, IDOK, 0);  // the dialog is answered
              }),
              WaitUntil([&] { return boxReturned && !IsWindow(chatWindow); })});
        EXPECT_TRUE(aliveUnderItsLoop) << "hidden and taking no calls, but not destroyed under the page's loop";
        EXPECT_TRUE(aliveAfterTheConfirmation) << "still waiting for the page's loop";
        EXPECT_TRUE(boxReturned);
        EXPECT_FALSE(IsWindow(chatWindow)) << "destroyed once the loop had returned";
    }
}

// --- The flashing GM button --------------------------------------------------------------

// The flash timer's ticks as they reach the interface thread's queue.
int flashTicks = 0;
LRESULT CALLBACK CountFlashTicks(int code, WPARAM remove, LPARAM message) {
    if (code == HC_ACTION && remove == PM_REMOVE && reinterpret_cast<MSG*>(message)->message == kGmFlashTickMessage)
        ++flashTicks;
    return CallNextHookEx(nullptr, code, remove, message);
}

TEST_F(SideWindows, ANewMessageFlashesTheButtonUntilTheChatWindowOpens) {
    LoopbackServer server(404, "");
    Make(server);
    std::vector<uint32_t> steady;
    std::vector<std::vector<uint32_t>> runs;  // the pictures as they followed each other
    UINT firstTimer = 0;
    flashTicks = 0;
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, &CountFlashTicks, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(hook);
    Play({Do([&] {
              ASSERT_EQ(CallAsScript(Chat()->Bridge(), L"getGsName", {TextArgument(L"GM")}), S_OK);
              UpdateWindow(GmButton()->Hwnd());
          }),
          Do([&] { steady = ClientPixels(GmButton()->Hwnd()); }), Do([&] {
              ASSERT_EQ(CallAsScript(Chat()->Bridge(), L"getNewMsg", {}), S_OK);
              firstTimer = dialog_->GmFlashTimer();
              EXPECT_NE(firstTimer, 0u);
              // A second message starts over with a new timer, never a second one.
              ASSERT_EQ(CallAsScript(Chat()->Bridge(), L"getNewMsg", {}), S_OK);
              EXPECT_NE(dialog_->GmFlashTimer(), 0u);
              EXPECT_NE(timeKillEvent(firstTimer), UINT(TIMERR_NOERROR)) << "the first timer was stopped";
          }),
          // Sample the button until its picture has changed five times (steps of
          // 500 ms) and the ticks came through the queue; the limit allows for a
          // loaded machine.
          WaitUntil(
              [&] {
                  std::vector<uint32_t> sample = ClientPixels(GmButton()->Hwnd());
                  if (runs.empty() || runs.back() != sample) runs.push_back(sample);
                  return runs.size() >= 6 && flashTicks >= 4;
              },
              10000),
          Do([&] {
              // The pictures as they followed each other: two, taking turns.
              EXPECT_GE(runs.size(), 4u) << "flashing back and forth";
              for (size_t i = 2; i < runs.size(); ++i) EXPECT_EQ(runs[i], runs[i - 2]) << "two pictures in turn";
              EXPECT_TRUE(std::find(runs.begin(), runs.end(), steady) != runs.end())
                  << "one of them the normal picture";
              EXPECT_GE(flashTicks, 4) << "each step came through the window's queue";
              Command(kTitleButtonCommandBase + kGmChatButtonType);
          }),
          WaitUntil([&] { return IsWindowVisible(Chat()->Hwnd()) != FALSE; }), Do([&] {
              EXPECT_EQ(dialog_->GmFlashTimer(), 0u) << "the flashing stopped";
              Sleep(1200);  // a stale tick would change the picture now
          }),
          Do([&] {
              UpdateWindow(GmButton()->Hwnd());
              EXPECT_EQ(ClientPixels(GmButton()->Hwnd()), steady) << "steady with its normal picture";
          })});
    UnhookWindowsHookEx(hook);
}

TEST_F(SideWindows, ANewMessageBeforeAnyNameShowsTheButtonAtTheFirstStep) {
    LoopbackServer server(404, "");
    Make(server);
    Play({Do([&] {
              EXPECT_FALSE(IsShown(GmButton()->Hwnd()));
              ASSERT_EQ(CallAsScript(Chat()->Bridge(), L"getNewMsg", {}), S_OK);
              EXPECT_FALSE(IsShown(GmButton()->Hwnd())) << "not before the first step";
          }),
          WaitUntil([&] { return IsShown(GmButton()->Hwnd()); })});  // one 500 ms step, or as long as a loaded machine takes
}

// --- The server list panel ---------------------------------------------------------------

class ServerList : public SideWindows {
protected:
    // Servers and the log-out address as a deployer writes them.
    void Configure(const std::vector<std::pair<std::string, std::string>>& servers, const std::string& logout) {
        config_->Delete("global", "serverCount");
        config_->SetValue("global", "serverCount", std::to_string(servers.size()).c_str());
        config_->SetValue("global", "logoutUrl", logout.c_str());
        for (size_t i = 0; i < servers.size(); ++i) {
            std::string section = "server" + std::to_string(i + 1);
            config_->SetValue(section.c_str(), "name", servers[i].first.c_str());
            config_->SetValue(section.c_str(), "url", servers[i].second.c_str());
        }
        ASSERT_TRUE(config_->ReadSettings());
    }
    CSERVERLISTDLG* Panel() const { return dialog_->ServerList(); }
    HWND List() const { return GetDlgItem(Panel()->Hwnd(), IDC_SERVER_LIST); }
    void Choose(const std::string& name) const {
        LRESULT item = SendMessageA(List(), CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(name.c_str()));
        ASSERT_NE(item, CB_ERR) << name;
        SendMessageA(List(), CB_SETCURSEL, WPARAM(item), 0);
    }
    void PanelCommand(UINT id) const { PostMessageW(Panel()->Hwnd(), WM_COMMAND, id, 0); }
    HWND Refresh() const { return dialog_->FindButtonByType(kRefreshButtonType)->Hwnd(); }
};

TEST_F(ServerList, OpensUnderItsButtonAsAChildAndTogglesAfter) {
    LoopbackServer server(404, "");
    Make(server);
    Play({Do([&] {
              EXPECT_EQ(Panel(), nullptr) << "made on first use";
              Command(kTitleButtonCommandBase + kServerListButtonType);
          }),
          WaitUntil([&] { return Panel() != nullptr; }), Do([&] {
              HWND panel = Panel()->Hwnd();
              EXPECT_EQ(GetParent(panel), dialog_->Hwnd());
              LONG_PTR style = GetWindowLongPtrW(panel, GWL_STYLE);
              EXPECT_TRUE(style & WS_CHILD);
              EXPECT_FALSE(style & WS_POPUP);
              EXPECT_TRUE(IsWindowVisible(panel));
              RECT client{};
              GetClientRect(panel, &client);
              RECT place = ChildRectOf(panel);
              EXPECT_EQ(place.left, 480 + 21 - client.right) << "by the button's configured x (480)";
              EXPECT_EQ(place.top, 32);
              Command(kTitleButtonCommandBase + kServerListButtonType);
          }),
          WaitUntil([&] { return !IsWindowVisible(Panel()->Hwnd()); }), Do([&] {
              CSERVERLISTDLG* first = Panel();
              Command(kTitleButtonCommandBase + kServerListButtonType);
              EXPECT_EQ(Panel(), first);
          }),
          WaitUntil([&] { return IsWindowVisible(Panel()->Hwnd()) != FALSE; }), Do([&] {
              // Enter and Escape in the list never close the panel.
              SetFocus(List());
              ASSERT_TRUE(IsChild(Panel()->Hwnd(), GetFocus())) << "the keys go to the list";
              for (UINT key : {VK_RETURN, VK_ESCAPE}) {
                  PostMessageW(GetFocus(), WM_KEYDOWN, key, 0);
                  PostMessageW(GetFocus(), WM_KEYUP, key, 0xC0000001);
              }
          }),
          WaitUntil([&] { return true; }), Do([&] {
              EXPECT_TRUE(IsWindowVisible(Panel()->Hwnd()));
              EXPECT_TRUE(IsWindowVisible(dialog_->Hwnd()));
          })});
}

struct SwitchCase {
    const char* name;
    std::string configuredTitle;
    std::string expectedTitle;
};

class ServerSwitch : public ServerList, public testing::WithParamInterface<SwitchCase> {};

TEST_P(ServerSwitch, MovesThePageAndRewritesTheTitle) {
    // The interface names the server the game started on.
    LoopbackServer server({{"/api/7", Reply(200, R"({"servername":"S9"})")}});
    const std::string zeta = server.Address("/game/play?skey=1&from=.game.localhost/login");
    const std::string alpha = server.Address("/game/play?skey=2&from=.game.localhost/login");
    // The list sorts Alpha first; the entries keep the settings' order.
    Configure({{"Zeta", zeta}, {"Alpha", alpha}}, "");
    Make(server);
    std::strcpy(config_->Settings().title, GetParam().configuredTitle.c_str());
    Play({Do([&] { Command(kTitleButtonCommandBase + kServerListButtonType); }),
          WaitUntil([&] { return Panel() != nullptr; }), Do([&] {
              ASSERT_EQ(SendMessageA(List(), CB_GETCOUNT, 0, 0), 2);
              char first[16] = {};
              SendMessageA(List(), CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
              EXPECT_STREQ(first, "Alpha") << "sorted";
              char current[64] = {};
              GetDlgItemTextA(Panel()->Hwnd(), IDC_SERVER_CURRENT_NAME, current, sizeof current);
              EXPECT_STREQ(current, "S9") << "the server the game started on";
              EXPECT_EQ(dialog_->TitleText(), GetParam().configuredTitle + "S9");
              EXPECT_TRUE(IsWindowEnabled(Refresh()));
              Choose("Alpha");
              PanelCommand(IDC_SERVER_SWITCH);
          }),
          WaitUntil([&] { return !IsWindowEnabled(Refresh()); }), Do([&] {
              EXPECT_EQ(dialog_->PageUrl(), alpha);
              char current[64] = {};
              GetDlgItemTextA(Panel()->Hwnd(), IDC_SERVER_CURRENT_NAME, current, sizeof current);
              EXPECT_STREQ(current, "Alpha");
              EXPECT_EQ(dialog_->TitleText(), GetParam().expectedTitle) << GetParam().name;
              // A second press while the page loads does nothing.
              Choose("Zeta");
              PanelCommand(IDC_SERVER_SWITCH);
          }),
          WaitUntil([&] {
              for (const std::string& path : server.RequestPaths())
                  if (path == "/game/play?skey=2&from=.game.localhost/login") return true;
              return false;
          }),
          Do([&] {
              EXPECT_EQ(dialog_->PageUrl(), alpha) << "the second press found the refresh button disabled";
              for (const std::string& path : server.RequestPaths())
                  EXPECT_EQ(path.find("skey=1&"), std::string::npos) << "never asked for: " << path;
              // The new page completes: refresh comes back, and a switch works again.
              FireDocumentComplete(*dialog_, TopLevelBrowser(*dialog_),
                                   L"http://127.0.0.1/game/play?skey=2&from=.game.localhost/login");
              EXPECT_TRUE(IsWindowEnabled(Refresh()));
              PanelCommand(IDC_SERVER_SWITCH);
          }),
          WaitUntil([&] { return !IsWindowEnabled(Refresh()); }), Do([&] { EXPECT_EQ(dialog_->PageUrl(), zeta); })});
}

INSTANTIATE_TEST_SUITE_P(, ServerSwitch,
                         testing::Values(SwitchCase{"one hyphen", "Stars-Legend", "Stars-Alpha--Legend"},
                                         SwitchCase{"two hyphens", "A-B-C", "A-B-Alpha--C"},
                                         SwitchCase{"no hyphen", "Stars", "Stars"}));

// The switch paints the new title into the band itself, before the window
// paints again: the band is read back right after the switch command,
// without a message in between, and compared with the band piece's rows
// and the expected title drawn over them by GDI (the title rectangle
// titlex 150, titley 9, 320 x 18, filled with (82, 7, 11), the text white
// and vertically centred, in the default GUI font made bold).
TEST_F(ServerList, ASwitchRepaintsTheTitleBandAtOnce) {
    const RECT titleBox{150, 9, 150 + 320, 9 + 18};
    const RECT band{140, 0, 520, 32};  // from the logo's right edge to past the hidden server-list button
    const std::string galaxy = "\xB6\xFE\xC7\xF8 \xD2\xF8\xBA\xD3";  // "二区 银河" in GBK
    const std::string stars = "\xD0\xC7\xB3\xBD", legend = "\xB4\xAB\xCB\xB5";  // "星辰", "传说"
    LoopbackServer server(404, "");
    Configure({{galaxy, server.Address("/game/play?skey=8&from=.game.localhost/login")}}, "");
    Make(server);
    std::strcpy(config_->Settings().title, (stars + "-" + legend).c_str());
    const std::vector<COLORREF> rows = BandRowsOfSheet(*config_, 10, 0, 32);  // [gamePic2] at (10, 0)
    auto bandWithTitle = [&](const std::string& title) {
        return DrawBand(band, rows, {BandText{titleBox, title, DT_VCENTER, RGB(255, 255, 255), true, RGB(82, 7, 11)}});
    };
    BandPixels before, after;
    Play({Do([&] { Command(kTitleButtonCommandBase + kServerListButtonType); }),
          WaitUntil([&] { return Panel() != nullptr; }), Do([&] {
              UpdateWindow(dialog_->Hwnd());
              before = CaptureClient(dialog_->Hwnd(), band);
              Choose(galaxy);
              SendMessageW(Panel()->Hwnd(), WM_COMMAND, IDC_SERVER_SWITCH, 0);
              after = CaptureClient(dialog_->Hwnd(), band);
          })});
    const BandDifference old = Compare(before, bandWithTitle(stars + "-" + legend));
    EXPECT_EQ(old.count, 0) << "the configured title first; differs at (" << old.first.x << ", " << old.first.y << ")";
    const std::string switched = stars + "-" + galaxy + "--" + legend;
    EXPECT_EQ(dialog_->TitleText(), switched);
    const BandDifference now = Compare(after, bandWithTitle(switched));
    EXPECT_EQ(now.count, 0) << "the new title at once; differs at (" << now.first.x << ", " << now.first.y << ")";
    EXPECT_GT(Compare(before, after, titleBox).count, 0) << "the two titles look different";
}

TEST_F(ServerList, LogOutRestartsWithTheConfiguredAddress) {
    LoopbackServer server(404, "");
    Configure({{"S1", server.Address("/game/play?skey=1&from=.game.localhost/login")}},
              "http://127.0.0.1:18080/login?logout=1");
    Make(server);
    INT_PTR result = Play({Do([&] { Command(kTitleButtonCommandBase + kServerListButtonType); }),
                           WaitUntil([&] { return Panel() != nullptr; }),
                           Do([&] { PanelCommand(IDC_SERVER_LOGOUT); })});
    EXPECT_EQ(result, IDOK) << "ended without asking";
    EXPECT_EQ(recorder_.Recorded(), L"\"" + recorder_.path + L"\"  http://127.0.0.1:18080/login?logout=1");
}

TEST_F(ServerList, WithoutServerKeysTheListIsEmptyAndBothCommandsDoNothing) {
    LoopbackServer server(404, "");
    Configure({}, "");
    Make(server);
    std::string pageUrl;
    Play({Do([&] {
              pageUrl = dialog_->PageUrl();
              Command(kTitleButtonCommandBase + kServerListButtonType);
          }),
          WaitUntil([&] { return Panel() != nullptr; }), Do([&] {
              EXPECT_EQ(SendMessageA(List(), CB_GETCOUNT, 0, 0), 0);
              PanelCommand(IDC_SERVER_SWITCH);
              PanelCommand(IDC_SERVER_LOGOUT);
          }),
          WaitUntil([] { return true; }), Do([&] {
              EXPECT_EQ(dialog_->PageUrl(), pageUrl);
              EXPECT_TRUE(IsWindowEnabled(Refresh()));
              EXPECT_TRUE(IsWindow(dialog_->Hwnd()));
          })});
    EXPECT_FALSE(recorder_.AnythingRan()) << "the log-out without an address starts nothing";
}

// --- Function keys in the side windows -----------------------------------------------------

TEST_F(ServerList, FunctionKeysActInThePanelAndTheChatWindowToo) {
    LoopbackServer server(404, "");
    Configure({{"S1", server.Address("/game/play?skey=1")}}, "");
    Make(server);
    // F8 is the full-screen button's shortCut.
    Play({Do([&] { Command(kTitleButtonCommandBase + kServerListButtonType); }),
          WaitUntil([&] { return Panel() != nullptr; }), Do([&] {
              HWND edit = GetWindow(List(), GW_CHILD);  // the list's edit field
              PostMessageW(edit ? edit : List(), WM_KEYDOWN, VK_F8, 1);
          }),
          WaitUntil([&] { return dialog_->IsFullScreen(); }), Do([&] {
              HWND page = Chat()->Browser()->Hwnd();
              HWND inner = GetWindow(page, GW_CHILD);  // the control's own window, when it has one
              PostMessageW(inner ? inner : page, WM_KEYDOWN, VK_F8, 1);
          }),
          WaitUntil([&] { return !dialog_->IsFullScreen(); })});
}

// --- A switch whose page never completes ---------------------------------------------------

TEST_F(ServerList, ASwitchWhosePageNeverCompletesGivesRefreshBackAfterItsDeadline) {
    LoopbackServer server(404, "");
    const std::string alpha = server.Address("/game/play?skey=2");
    const std::string zeta = server.Address("/game/play?skey=1");
    Configure({{"Alpha", alpha}, {"Zeta", zeta}}, "");
    Make(server);
    dialog_->SetServerSwitchDeadline(1500);
    DWORD switched = 0;
    Play({Do([&] { Command(kTitleButtonCommandBase + kServerListButtonType); }),
          WaitUntil([&] { return Panel() != nullptr; }), Do([&] {
              Choose("Alpha");
              PanelCommand(IDC_SERVER_SWITCH);
          }),
          WaitUntil([&] { return !IsWindowEnabled(Refresh()); }), Do([&] { switched = GetTickCount(); }),
          // The page never reaches the login marker (no DocumentComplete at all).
          WaitUntil([&] { return IsWindowEnabled(Refresh()) != FALSE; }, 10000), Do([&] {
              EXPECT_GE(GetTickCount() - switched, 1000u) << "not before its deadline";
              EXPECT_EQ(dialog_->PageUrl(), alpha);
              Choose("Zeta");
              PanelCommand(IDC_SERVER_SWITCH);
          }),
          WaitUntil([&] { return dialog_->PageUrl() == zeta; })});
}

// --- Names with "&" -------------------------------------------------------------------------

// The columns of a window's client area in which `text`, set as the
// window's text, draws anything: "a&b" drawn as written is wider than
// "ab"; read as a mnemonic it is "ab" with an underline.
int InkColumns(HWND window, const char* text) {
    auto capture = [&](const char* shown) {
        SetWindowTextA(window, shown);
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME);
        return ClientPixels(window);
    };
    std::vector<uint32_t> blank = capture("");
    std::vector<uint32_t> drawn = capture(text);
    RECT client{};
    GetClientRect(window, &client);
    int columns = 0;
    for (int x = 0; x < client.right; ++x)
        for (int y = 0; y < client.bottom; ++y)
            if (blank[size_t(y) * client.right + x] != drawn[size_t(y) * client.right + x]) {
                ++columns;
                break;
            }
    return columns;
}

TEST_F(ServerList, NamesWithAnAmpersandAreDrawnAsWritten) {
    LoopbackServer server(404, "");
    Configure({{"S1", server.Address("/game/play?skey=1")}}, "");
    Make(server);
    std::strcpy(config_->Settings().title, "Stars&Legend");
    const RECT titleBox{150, 9, 150 + 320, 9 + 18};
    const RECT band{140, 0, 520, 32};
    const std::vector<COLORREF> rows = BandRowsOfSheet(*config_, 10, 0, 32);
    Play({Do([&] {
              // The title band: the title drawn without mnemonics.
              UpdateWindow(dialog_->Hwnd());
              BandPixels shown = CaptureClient(dialog_->Hwnd(), band);
              BandPixels expected = DrawBand(band, rows, {BandText{titleBox, "Stars&Legend", DT_VCENTER | DT_NOPREFIX,
                                                                   RGB(255, 255, 255), true, RGB(82, 7, 11)}});
              BandDifference difference = Compare(shown, expected);
              EXPECT_EQ(difference.count, 0) << "differs at (" << difference.first.x << ", " << difference.first.y << ")";
              // The GM's name on its button, from the chat page.
              EXPECT_EQ(CallAsScript(Chat()->Bridge(), L"getGsName", {TextArgument(L"GM&Co")}), S_OK);
              Command(kTitleButtonCommandBase + kServerListButtonType);
          }),
          WaitUntil([&] { return Panel() != nullptr && IsWindowVisible(GmButton()->Hwnd()); }), Do([&] {
              // The "&" adds a glyph of its own (several columns), not an
              // underline under the "b" (at most a column or two).
              HWND gm = GmButton()->Hwnd();
              EXPECT_GE(InkColumns(gm, "a&b"), InkColumns(gm, "ab") + 4) << "the GM button's caption";
              HWND current = GetDlgItem(Panel()->Hwnd(), IDC_SERVER_CURRENT_NAME);
              EXPECT_GE(InkColumns(current, "a&b"), InkColumns(current, "ab") + 4) << "the server's name";
          })});
}

}  // namespace
