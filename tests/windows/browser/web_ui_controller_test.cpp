// The controller called the way the control calls it: identities, host
// flags, NavigateComplete2 installing the handler on each document, and
// the trust rule of window.external.
#include "browser/web_ui_controller_win.h"

#include <gtest/gtest.h>

#include <exdispid.h>

#include "browser/login_host.h"
#include "com_doubles.h"
#include "platform/com_types_win.h"

namespace {

// NavigateComplete2(pDisp, URL), arguments last first as the control sends them.
HRESULT NavigateComplete(CWebUIController& controller, IDispatch* frame, const wchar_t* url) {
    // Owns the string until the function returns, which covers the Invoke call. The variants only
    // borrow the string and the frame, so none of them is cleared here.
    Bstr address(url);
    VARIANT urlValue;
    VariantInit(&urlValue);
    urlValue.vt = VT_BSTR;
    urlValue.bstrVal = address.Get();
    VARIANT arguments[2];
    VariantInit(&arguments[0]);
    // The URL arrives as a reference to a second variant that holds the string, not as a string
    // directly, so the controller has to follow pvarVal.
    arguments[0].vt = VT_VARIANT | VT_BYREF;
    arguments[0].pvarVal = &urlValue;
    VariantInit(&arguments[1]);
    arguments[1].vt = VT_DISPATCH;
    arguments[1].pdispVal = frame;
    // Two positional arguments and no named ones: index 0 is the URL, index 1 the frame.
    DISPPARAMS params{arguments, nullptr, 2, 0};
    return controller.Invoke(DISPID_NAVIGATECOMPLETE2, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr,
                             nullptr);
}

TEST(WebUIController, InterfaceIdentities) {
    ControllerReference owner;
    CWebUIController& controller = *owner;
    void* unknown = nullptr;
    void* handler = nullptr;
    void* events = nullptr;
    void* dispatch = nullptr;
    ASSERT_EQ(controller.QueryInterface(IID_IUnknown, &unknown), S_OK);
    ASSERT_EQ(controller.QueryInterface(IID_IDocHostUIHandler, &handler), S_OK);
    ASSERT_EQ(controller.QueryInterface(DIID_DWebBrowserEvents2, &events), S_OK);
    ASSERT_EQ(controller.QueryInterface(IID_IDispatch, &dispatch), S_OK);
    // The four pointers form two pairs: IUnknown shares its address with the UI handler, and the
    // event interface shares its with IDispatch. COM identity needs one fixed IUnknown pointer,
    // whichever interface a caller starts from.
    EXPECT_EQ(unknown, handler);
    EXPECT_EQ(events, dispatch);
    EXPECT_NE(unknown, events);
    // Starts non-null, so the null check below proves that a refused query clears the caller's
    // pointer.
    void* other = &controller;
    EXPECT_EQ(controller.QueryInterface(IID_IOleObject, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    // The owner's reference and the four taken above.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(controller.Release(), ULONG(4 - i));
}

TEST(WebUIController, HostFlagsHideBorderAndScrollBarsAlways) {
    ControllerReference owner;
    CWebUIController& controller = *owner;
    // The steps build on one controller: step 0 leaves the flags as they start, step 1 clears the
    // border flag, step 2 the scroll flag as well. The answer has to be the same each time, so the
    // flags don't reach GetHostInfo.
    for (int step = 0; step < 3; ++step) {
        if (step == 1) controller.ClearBorderFlag();
        if (step == 2) controller.ClearScrollFlag();
        DOCHOSTUIINFO info{};
        // A marker that is only compared and never followed.
        info.pchHostCss = reinterpret_cast<OLECHAR*>(0x1234);
        ASSERT_EQ(controller.GetHostInfo(&info), S_OK);
        EXPECT_EQ(info.dwFlags, 0x0804000Du);
        EXPECT_EQ(info.dwDoubleClick, DWORD(DOCHOSTUIDBLCLK_DEFAULT));
        EXPECT_EQ(info.cbSize, sizeof(DOCHOSTUIINFO));
        EXPECT_EQ(info.pchHostCss, reinterpret_cast<OLECHAR*>(0x1234)) << "strings are left alone";
    }
    // S_OK tells the engine that the host has dealt with the menu, so it shows none of its own.
    EXPECT_EQ(controller.ShowContextMenu(CONTEXT_MENU_DEFAULT, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(controller.TranslateAccelerator(nullptr, nullptr, 0), E_NOTIMPL);
}

// No object is an answer too: "not implemented" would let the engine give
// the page its own default window.external.
TEST(WebUIController, GetExternalWithoutAnObjectGivesNull) {
    ControllerReference owner;
    CWebUIController& controller = *owner;
    // A marker instead of null, so that the check can tell a pointer set to null from one left
    // untouched.
    IDispatch* external = reinterpret_cast<IDispatch*>(0x99);
    EXPECT_EQ(controller.GetExternal(&external), S_OK);
    EXPECT_EQ(external, nullptr);
    ScriptDouble bridge;
    controller.SetExternal(&bridge);
    EXPECT_EQ(controller.GetExternal(&external), S_OK);
    EXPECT_EQ(external, &bridge);
}

TEST(WebUIController, InvokeChecksItsArguments) {
    ControllerReference owner;
    CWebUIController& controller = *owner;
    EXPECT_EQ(controller.Invoke(DISPID_NAVIGATECOMPLETE2, IID_NULL, 0, 0, nullptr, nullptr, nullptr, nullptr),
              E_INVALIDARG);
    DISPPARAMS none{};
    // An event the controller has no use for succeeds even with an empty argument list. The same
    // list is refused below for NavigateComplete2, which needs its two arguments.
    EXPECT_EQ(controller.Invoke(DISPID_DOCUMENTCOMPLETE, IID_NULL, 0, 0, &none, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(controller.Invoke(DISPID_NAVIGATECOMPLETE2, IID_NULL, 0, 0, &none, nullptr, nullptr, nullptr),
              E_INVALIDARG);
    VARIANT notAFrame[2];
    VariantInit(&notAFrame[0]);
    VariantInit(&notAFrame[1]);
    // Index 1 is the frame's place. The count is right this time, so the refusal comes from the
    // argument types: a number can't stand for a frame.
    notAFrame[1].vt = VT_I4;
    DISPPARAMS wrong{notAFrame, nullptr, 2, 0};
    EXPECT_EQ(controller.Invoke(DISPID_NAVIGATECOMPLETE2, IID_NULL, 0, 0, &wrong, nullptr, nullptr, nullptr),
              E_INVALIDARG);
}

TEST(WebUIController, EveryCompletedNavigationGetsTheHandler) {
    ControllerReference owner;
    CWebUIController& controller = *owner;
    FakeCustomDoc topDocument, frameDocument;
    FakeFrame top(&topDocument), frame(&frameDocument);
    // The handler is installed while the event is handled, so the documents can be checked as soon
    // as the call returns. No trust was set up here: installing a handler doesn't depend on it.
    EXPECT_EQ(NavigateComplete(controller, top.Dispatch(), L"http://game.example.com/play"), S_OK);
    EXPECT_EQ(NavigateComplete(controller, frame.Dispatch(), L"http://ads.tracker.test/f"), S_OK);
    EXPECT_EQ(topDocument.installations, 1);
    EXPECT_EQ(frameDocument.installations, 1);
    // Whatever the handler, the policy is the same: no menu, no scroll bars.
    for (IDocHostUIHandler* handler : {topDocument.installed, frameDocument.installed}) {
        ASSERT_NE(handler, nullptr);
        DOCHOSTUIINFO info{};
        handler->GetHostInfo(&info);
        EXPECT_EQ(info.dwFlags, 0x0804000Du);
        EXPECT_EQ(handler->ShowContextMenu(CONTEXT_MENU_DEFAULT, nullptr, nullptr, nullptr), S_OK);
    }
}

// One row of the table: a label for failure messages, the address the document ends up at, and
// whether its window.external should be the owner's object.
struct TrustCase {
    const char* name;
    const wchar_t* document;
    bool external;
};

// The owner opened http://game.example.com/play; the login host is the build's.
const TrustCase kTrust[] = {
    {"the page the owner opened", L"http://game.example.com/play?server=3", true},
    {"another page of that host", L"http://game.example.com/frame.html", true},
    {"the login host", L"http://" CLIENT_LOGIN_HOST_W L"/login", true},
    {"a subdomain of the login host", L"http://passport." CLIENT_LOGIN_HOST_W L"/login", true},
    {"a foreign frame", L"http://ads.tracker.test/frame", false},
    {"after a cross-site navigation", L"https://elsewhere.test/", false},
    {"a blank page", L"about:blank", false},
    {"a share named after the opened host", L"file://game.example.com/share/page.html", false},
    {"a share named after the login host", L"file://" CLIENT_LOGIN_HOST_W L"/share/page.html", false},
};

// Each row runs as a test of its own, with a new controller and document, so no trust carries over
// from one row to the next.
class ExternalTrustRule : public testing::TestWithParam<TrustCase> {};

TEST_P(ExternalTrustRule, DecidesPerDocument) {
    ControllerReference owner;
    CWebUIController& controller = *owner;
    ScriptDouble bridge;
    controller.SetExternal(&bridge);
    controller.SetTrust(ExternalTrust(kLoginHost));
    controller.TrustAddress("http://game.example.com/play");
    FakeCustomDoc document;
    FakeFrame frame(&document);
    ASSERT_EQ(NavigateComplete(controller, frame.Dispatch(), GetParam().document), S_OK);
    ASSERT_NE(document.installed, nullptr);
    IDispatch* external = reinterpret_cast<IDispatch*>(0x99);
    // Asks the handler found on the document, not the controller itself, because the decision is
    // made per document when its navigation completes.
    HRESULT result = document.installed->GetExternal(&external);
    if (GetParam().external) {
        EXPECT_EQ(result, S_OK) << GetParam().name;
        EXPECT_EQ(external, &bridge) << GetParam().name;
    } else {
        // Success with no object: the engine then gives the document no
        // window.external of its own either.
        EXPECT_EQ(result, S_OK) << GetParam().name;
        EXPECT_EQ(external, nullptr) << GetParam().name;
    }
}

// The instance name is left empty and the rows are numbered by default, which is why the checks
// above print the row's label.
INSTANTIATE_TEST_SUITE_P(, ExternalTrustRule, testing::ValuesIn(kTrust));

// Until its owner says which documents it trusts, a controller hands its
// external object to none, the login host's included.
TEST(WebUIController, TrustsNoDocumentUntilItsOwnerSays) {
    ControllerReference owner;
    CWebUIController& controller = *owner;
    ScriptDouble bridge;
    // The object is there to be handed out, so a null answer below can only come from the missing
    // trust. With the login host's rule set, the same address gets the object in the table above.
    controller.SetExternal(&bridge);
    FakeCustomDoc document;
    FakeFrame frame(&document);
    ASSERT_EQ(NavigateComplete(controller, frame.Dispatch(), L"http://passport." CLIENT_LOGIN_HOST_W L"/login"), S_OK);
    ASSERT_NE(document.installed, nullptr);
    IDispatch* external = reinterpret_cast<IDispatch*>(0x99);
    EXPECT_EQ(document.installed->GetExternal(&external), S_OK);
    EXPECT_EQ(external, nullptr);
}

// An external object that counts its references, as a COM object's owner
// and the page engine rely on.
class CountedExternal : public IDispatch {
public:
    // The out pointer is cleared before the interface is checked, so a refused query leaves null
    // behind, as COM requires.
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDispatch) return E_NOINTERFACE;
        *object = static_cast<IDispatch*>(this);
        // The returned pointer carries a reference that the caller has to release.
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++references); }
    // Only counts and never deletes: the objects live on the stack, and the tests read the count
    // after others have let go.
    STDMETHODIMP_(ULONG) Release() override { return ULONG(--references); }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    // Starts at 1 for the test itself, so a count of 1 means that nobody else holds the object.
    long references = 1;  // its owner's
};

// The page releases what GetExternal gives it, and may do so after the
// owner has let go: the controller holds the object while it hands it
// out, and each document gets a reference of its own.
TEST(WebUIController, HandsOutTheExternalObjectWithAReferenceOfItsOwn) {
    CountedExternal external;
    {
        // The inner scope ends the controller's life before the last check, which can then see
        // whether its reference was given back.
        ControllerReference owner;
        CWebUIController& controller = *owner;
        controller.SetExternal(&external);
        EXPECT_EQ(external.references, 2) << "the controller holds it";
        IDispatch* given = nullptr;
        ASSERT_EQ(controller.GetExternal(&given), S_OK);
        EXPECT_EQ(given, &external);
        EXPECT_EQ(external.references, 3) << "the page's own reference";
        // Plays the page's part. The count falls from 3 to 2, and the controller's own reference
        // remains until the object is replaced below.
        given->Release();
        CountedExternal other;
        controller.SetExternal(&other);
        EXPECT_EQ(external.references, 1) << "a replaced object is let go";
        EXPECT_EQ(other.references, 2);
        // Needed before the scope ends: `other` was declared after the controller's owner and is
        // destroyed first, so the controller must not still hold it then. The swap also shows that
        // letting go works in both directions.
        controller.SetExternal(&external);
        EXPECT_EQ(other.references, 1);
    }
    // Back to the test's own reference, although the controller was holding the object when it was
    // destroyed.
    EXPECT_EQ(external.references, 1) << "the controller lets go when it goes";
}

}  // namespace
