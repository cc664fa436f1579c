// The real WebBrowser control hosted in a real dialog: the owner's sink
// sees BeforeNavigate2 and can cancel the navigation; the controller
// connects and disconnects.
// The server brings winsock2.h, which must come before <windows.h>.
#include "loopback_server.h"
#include "browser/web_browser_win.h"

#include <gtest/gtest.h>

#include <exdispid.h>

#include <algorithm>
#include <memory>

#include "browser/login_host.h"
#include "launcher/launcher_rules.h"
#include "com_doubles.h"
#include "platform/com_ptr.h"
#include "platform/com_types_win.h"
#include "platform/dialog_win.h"
#include "platform/event_sink_win.h"
#include "platform/text.h"
#include "test_resources.h"

namespace {

constexpr UINT kHostId = 150;
constexpr DWORD kHostStyle = 0x50001000;  // WS_CHILD | WS_VISIBLE | 0x1000

// Runs the message loop until `done` or the time is up.
template <typename Condition>
bool PumpUntil(Condition done, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(10);
    }
    return true;
}

class BrowserHost : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(owner_.Create());
        RECT r{10, 10, 410, 310};
        ASSERT_TRUE(host_.Create("", kHostStyle, r, owner_.Hwnd(), kHostId));
        sink_.On(DISPID_BEFORENAVIGATE2, [this](DISPPARAMS* params) {
            // pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel: last first.
            ASSERT_EQ(params->cArgs, 7u);
            urls_.push_back(AnsiFromBstr(BstrOf(&params->rgvarg[5])));
            if (cancel_ && params->rgvarg[0].vt == (VT_BOOL | VT_BYREF)) *params->rgvarg[0].pboolVal = VARIANT_TRUE;
        });
        ASSERT_HRESULT_SUCCEEDED(sink_.Connect(host_.GetControlUnknown()));
    }

    Dialog owner_{IDD_TEST_HOST, nullptr};
    CWebBrowserEx host_;
    EventSink sink_{DIID_DWebBrowserEvents2};
    std::vector<std::string> urls_;
    bool cancel_ = false;
};

TEST_F(BrowserHost, IsAChildWindowWithItsIdAndStyle) {
    EXPECT_EQ(GetDlgCtrlID(host_.Hwnd()), int(kHostId));
    EXPECT_EQ(GetParent(host_.Hwnd()), owner_.Hwnd());
    EXPECT_TRUE(GetWindowLongPtrW(host_.Hwnd(), GWL_STYLE) & 0x1000);
    ASSERT_NE(host_.GetControlUnknown(), nullptr);
    IDispatch* document = host_.get_Document();
    if (document) document->Release();  // Wine has no HTML engine: none is fine too
}

TEST_F(BrowserHost, CancellingBeforeNavigate2StopsTheRequest) {
    LoopbackServer server(200, "<html><body>game</body></html>");
    std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/game/play?skey=s1";
    cancel_ = true;
    host_.Navigate(url.c_str());
    ASSERT_TRUE(PumpUntil([&] { return !urls_.empty(); }, 20000));
    EXPECT_EQ(urls_[0], url);
    PumpUntil([] { return false; }, 1500);  // give a request time to arrive
    EXPECT_EQ(server.Requests(), 0);
}

TEST_F(BrowserHost, WithoutCancelTheServerIsAsked) {
    LoopbackServer server(200, "<html><body>login</body></html>");
    std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/login";
    host_.Navigate(url.c_str());
    EXPECT_TRUE(PumpUntil([&] { return server.Requests() > 0; }, 20000));
    ASSERT_FALSE(urls_.empty());
    EXPECT_EQ(urls_[0], url);
}

// The address a navigation names reaches BeforeNavigate2 in one of the
// forms the launcher's catch (and pack's check of it) allows for: Wine's
// control passes it on as written, Internet Explorer writes it its way.
TEST_F(BrowserHost, BeforeNavigate2GetsTheAddressInAFormTheLauncherKnows) {
    const char* const asked[] = {
        "HTTP://Login.Example.TEST",
        "http://login.example.test?from=X",
        "http://LOGIN.example.test:8080/Path/Page?Q=A#F",
        "https://login.example.test:443",
        "http://User:PW@Login.example.test/",
    };
    cancel_ = true;
    for (const char* url : asked) {
        urls_.clear();
        host_.Navigate(url);
        ASSERT_TRUE(PumpUntil([&] { return !urls_.empty(); }, 20000)) << url;
        std::vector<std::wstring> forms = NavigatedAddressForms(WideFromAnsi(url));
        EXPECT_NE(std::find(forms.begin(), forms.end(), WideFromAnsi(urls_[0].c_str())), forms.end())
            << url << " reached the sink as " << urls_[0];
    }
}

TEST_F(BrowserHost, AttachControllerClearsFlagsAndConnects) {
    CWebUIController& controller = host_.Controller();
    // The controller's reference count, as the connection holds it.
    auto references = [&] {
        ULONG count = controller.AddRef();
        controller.Release();
        return count - 1;
    };
    ULONG start = references();
    EXPECT_TRUE(controller.BorderFlag());
    EXPECT_TRUE(controller.ScrollFlag());
    ASSERT_TRUE(host_.AttachController(TRUE));
    EXPECT_FALSE(controller.BorderFlag());
    EXPECT_TRUE(controller.ScrollFlag()) << "TRUE keeps the scroll bars";
    EXPECT_TRUE(controller.Connected());
    ULONG connected = references();
    EXPECT_GT(connected, start) << "the connection holds the controller";
    ASSERT_TRUE(host_.AttachController(FALSE));  // reconnects
    EXPECT_FALSE(controller.ScrollFlag());
    EXPECT_TRUE(controller.Connected());
    EXPECT_EQ(references(), connected) << "the first connection was released";
    host_.DetachController();
    EXPECT_FALSE(controller.Connected());
    EXPECT_EQ(references(), start);
}

TEST(BrowserHostAlone, DetachWithoutAttachDoesNothingAndAttachNeedsAControl) {
    CWebBrowserEx host;
    host.DetachController();
    EXPECT_FALSE(host.Controller().Connected());
    EXPECT_FALSE(host.AttachController(FALSE));
    EXPECT_TRUE(host.Controller().BorderFlag()) << "nothing changes without a control";
}

TEST_F(BrowserHost, SizeAndSilenceReachTheControl) {
    host_.put_Width(0);
    host_.put_Height(0);
    host_.SetRedraw(FALSE);
    host_.put_Silent(TRUE);
    ComPtr<IWebBrowser2> browser;
    ASSERT_HRESULT_SUCCEEDED(host_.GetControlUnknown()->QueryInterface(IID_IWebBrowser2, browser.PutVoid()));
    VARIANT_BOOL silent = VARIANT_FALSE;
    browser->get_Silent(&silent);
    EXPECT_EQ(silent, VARIANT_TRUE);
    host_.put_Silent(FALSE);
    browser->get_Silent(&silent);
    EXPECT_EQ(silent, VARIANT_FALSE);
}

// The control itself says which DISPIDs its members have.
TEST_F(BrowserHost, TheWrappersDispidsAreTheControlsOwn) {
    ComPtr<IDispatch> control;
    ASSERT_HRESULT_SUCCEEDED(host_.GetControlUnknown()->QueryInterface(IID_IDispatch, control.PutVoid()));
    struct Member {
        const wchar_t* name;
        DISPID wrapped;
    } members[] = {{L"Navigate", web_browser_dispid::kNavigate}, {L"Document", web_browser_dispid::kDocument},
                   {L"Width", web_browser_dispid::kWidth},       {L"Height", web_browser_dispid::kHeight},
                   {L"Silent", web_browser_dispid::kSilent}};
    for (const Member& member : members) {
        LPOLESTR name = const_cast<LPOLESTR>(member.name);
        DISPID dispid = DISPID_UNKNOWN;
        ASSERT_HRESULT_SUCCEEDED(control->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_SYSTEM_DEFAULT, &dispid));
        EXPECT_EQ(dispid, member.wrapped) << std::string(member.name, member.name + wcslen(member.name));
    }
}

TEST_F(BrowserHost, SetRedrawStopsAndResumesTheHostsDrawing) {
    // The system keeps a window that may not redraw as not visible.
    host_.SetRedraw(FALSE);
    EXPECT_FALSE(GetWindowLongW(host_.Hwnd(), GWL_STYLE) & WS_VISIBLE);
    host_.SetRedraw(TRUE);
    EXPECT_TRUE(GetWindowLongW(host_.Hwnd(), GWL_STYLE) & WS_VISIBLE);
}

TEST_F(BrowserHost, PaintsBlackWhereThePageIsHeldBack) {
    ShowWindow(owner_.Hwnd(), SW_SHOW);
    host_.put_Width(0);  // the page collapsed: only the host shows
    host_.put_Height(0);
    RedrawWindow(host_.Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    HDC dc = GetDC(host_.Hwnd());
    COLORREF middle = GetPixel(dc, 200, 150);
    COLORREF corner = GetPixel(dc, 390, 290);
    ReleaseDC(host_.Hwnd(), dc);
    EXPECT_EQ(middle, RGB(0, 0, 0));
    EXPECT_EQ(corner, RGB(0, 0, 0));
}

TEST_F(BrowserHost, WidthAndHeightSizeTheControlsWindowInsideTheHost) {
    HWND page = GetWindow(host_.Hwnd(), GW_CHILD);
    ASSERT_TRUE(page);
    host_.put_Width(120);
    host_.put_Height(80);
    RECT r;
    GetWindowRect(page, &r);
    EXPECT_EQ(r.right - r.left, 120);
    EXPECT_EQ(r.bottom - r.top, 80);
    RECT hostRect;
    GetWindowRect(host_.Hwnd(), &hostRect);
    EXPECT_EQ(hostRect.right - hostRect.left, 400) << "the host keeps its own size";
}

TEST(BrowserHostLifetime, ALiveHostWithItsControllerCanBeDestroyed) {
    Dialog owner(IDD_TEST_HOST, nullptr);
    ASSERT_TRUE(owner.Create());
    for (int round = 0; round < 3; ++round) {
        auto host = std::make_unique<CWebBrowserEx>();
        RECT r{0, 0, 200, 100};
        ASSERT_TRUE(host->Create("", kHostStyle, r, owner.Hwnd(), kHostId));
        ASSERT_TRUE(host->AttachController(FALSE));
        host->Navigate("about:blank");
        PumpUntil([] { return false; }, 200);
        HWND window = host->Hwnd();
        host.reset();  // closes the control before its controller goes
        EXPECT_FALSE(IsWindow(window));
    }
}

// NavigateComplete2 of `frame` at `url`, as the control fires it.
void FireNavigateComplete(CWebBrowserEx& host, IDispatch* frame, const wchar_t* url) {
    Bstr address(url);
    VARIANT urlValue;
    VariantInit(&urlValue);
    urlValue.vt = VT_BSTR;
    urlValue.bstrVal = address.Get();
    VARIANT urlByRef, frameValue;
    VariantInit(&urlByRef);
    urlByRef.vt = VT_VARIANT | VT_BYREF;
    urlByRef.pvarVal = &urlValue;
    VariantInit(&frameValue);
    frameValue.vt = VT_DISPATCH;
    frameValue.pdispVal = frame;
    FireBrowserEvent(host.GetControlUnknown(), DISPID_NAVIGATECOMPLETE2, {urlByRef, frameValue});
}

// The engine's documents hold the UI handler they were given and may let
// go of it after the host has gone (the launcher's host goes while the
// game runs on in the process), as late as OLE's shutdown. Until then the
// handler still answers, as for a document without window.external, and
// the documents' references are the last ones.
TEST(BrowserHostLifetime, DocumentsKeepTheirHandlersPastTheHostAndOleShutdown) {
    FakeCustomDoc trusted, untrusted;
    ScriptDouble external;
    {
        Dialog owner(IDD_TEST_HOST, nullptr);
        ASSERT_TRUE(owner.Create());
        auto host = std::make_unique<CWebBrowserEx>();
        RECT r{0, 0, 200, 100};
        ASSERT_TRUE(host->Create("", kHostStyle, r, owner.Hwnd(), kHostId));
        host->SetExternal(&external);
        host->Controller().SetTrust(ExternalTrust(kLoginHost));
        ASSERT_TRUE(host->AttachController(FALSE));
        FakeFrame trustedFrame(&trusted), untrustedFrame(&untrusted);
        FireNavigateComplete(*host, trustedFrame.Dispatch(), L"http://www." CLIENT_LOGIN_HOST_W L"/login");
        FireNavigateComplete(*host, untrustedFrame.Dispatch(), L"http://ads.example.net/banner");
        ASSERT_TRUE(trusted.installed && untrusted.installed);
        ASSERT_NE(trusted.installed, untrusted.installed);
        IDispatch* given = nullptr;
        ASSERT_EQ(trusted.installed->GetExternal(&given), S_OK);
        EXPECT_EQ(given, &external);
        if (given) given->Release();
        host.reset();
    }
    OleUninitialize();
    for (FakeCustomDoc* document : {&trusted, &untrusted}) {
        DOCHOSTUIINFO info{};
        EXPECT_EQ(document->installed->GetHostInfo(&info), S_OK);
        EXPECT_EQ(info.dwFlags, 0x0804000Du) << "the policy stays the same";
        EXPECT_EQ(document->installed->ShowContextMenu(CONTEXT_MENU_DEFAULT, nullptr, nullptr, nullptr), S_OK);
        IDispatch* after = reinterpret_cast<IDispatch*>(0x99);
        EXPECT_EQ(document->installed->GetExternal(&after), S_OK);
        EXPECT_EQ(after, nullptr) << "the owner has gone: no window.external";
    }
    EXPECT_EQ(trusted.Drop(), 0) << "the document's reference was the controller's last";
    EXPECT_EQ(untrusted.Drop(), 0) << "and the restricted handler's";
    OleInitialize(nullptr);  // for the tests that follow
}

}  // namespace
