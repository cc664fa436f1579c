// Calls into a page through its script object, against a double that
// records the calls.
#include "browser/web_page_win.h"

#include <gtest/gtest.h>

#include "com_doubles.h"

namespace {

using Arguments = std::vector<std::wstring>;

// Members are built in declaration order and destroyed in reverse, so the script exists before the
// document that takes its address, and the page goes first, while the document it was attached to
// is still alive.
class PageCalls : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests below can take an
    // attached document for granted.
    void SetUp() override { ASSERT_TRUE(page_.AttachDocument(document_.Dispatch())); }
    ScriptDouble script_;
    FakeHtmlDocument document_{&script_};
    CWebPage page_;
};

TEST_F(PageCalls, PassesThePiecesInOrderAsStrings) {
    EXPECT_TRUE(page_.CallPageFunction("clientCallJs", nullptr, "2,100,200,0"));
    ASSERT_EQ(script_.calls.size(), 1u);
    EXPECT_EQ(script_.calls[0].name, "clientCallJs");
    EXPECT_EQ(script_.calls[0].arguments, (Arguments{L"2", L"100", L"200", L"0"}));
}

TEST_F(PageCalls, NoTextEmptyTextAndOnlyCommasPassNothing) {
    // The cast gives the null the same type as the literals: the list's element type is deduced,
    // and a bare nullptr would not match the others.
    for (const char* text : {static_cast<const char*>(nullptr), "", ",,,"}) {
        script_.calls.clear();
        // The function is still called, only without arguments. Pieces with nothing in them are
        // dropped: ",,," would otherwise make four empty strings.
        EXPECT_TRUE(page_.CallPageFunction("isReady", nullptr, text));
        ASSERT_EQ(script_.calls.size(), 1u);
        EXPECT_TRUE(script_.calls[0].arguments.empty());
    }
}

TEST_F(PageCalls, TakesAtMostEightPieces) {
    // Pieces 9 and 10 are dropped without an error: the call succeeds with the first eight.
    EXPECT_TRUE(page_.CallPageFunction("clientCallJs", nullptr, "1,2,3,4,5,6,7,8,9,10"));
    EXPECT_EQ(script_.calls[0].arguments, (Arguments{L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8"}));
}

TEST_F(PageCalls, HandsBackTheResult) {
    VARIANT result;
    VariantInit(&result);
    EXPECT_TRUE(page_.CallPageFunction("isReady", &result, nullptr));
    // Fatal on purpose, because bstrVal may only be read once the type is known to be a string.
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_STREQ(result.bstrVal, L"answered");
    // The returned string belongs to the caller, who has to free it.
    VariantClear(&result);
}

const std::string kNoSystemText = "FormatMessage Netive Error";

// The system's own text for a code, asked directly.
std::string SystemText(HRESULT code) {
    char text[1024] = {};
    // No insert values are passed, so inserts must be ignored. On failure the function returns 0,
    // and the length then makes an empty string, which the tests read as "no system text".
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, DWORD(code),
                                  MAKELANGID(LANG_NEUTRAL, SUBLANG_SYS_DEFAULT), text, sizeof text, nullptr);
    return std::string(text, length);
}

TEST_F(PageCalls, AnUndefinedFunctionRecordsTheSystemText) {
    EXPECT_FALSE(page_.CallPageFunction("noSuchFunction", nullptr, "1"));
    EXPECT_TRUE(script_.calls.empty());
    // Wine has no text for this code; Windows has.
    std::string expected = SystemText(DISP_E_UNKNOWNNAME);
    EXPECT_EQ(page_.ErrorText(), "JSCall Error:\n" + (expected.empty() ? kNoSystemText : expected));
}

TEST(FormatSystemError, GivesTheSystemTextOrTheFallback) {
    int withText = 0;
    for (HRESULT code : {HRESULT(ERROR_FILE_NOT_FOUND), HRESULT(ERROR_ACCESS_DENIED), E_OUTOFMEMORY,
                         DISP_E_UNKNOWNNAME, HRESULT(0xA0F1F1F1) /* a customer code no system defines */}) {
        std::string system = SystemText(code);
        withText += system.empty() ? 0 : 1;
        EXPECT_EQ(CWebPage::FormatSystemError(code), system.empty() ? kNoSystemText : system) << std::hex << code;
    }
    // Without this count the test could pass on a system that knows none of the codes, having
    // compared nothing but the fallback.
    EXPECT_GE(withText, 2) << "the system's own texts are passed on";
    // Makes sure that at least one code in the list takes the fallback branch.
    EXPECT_TRUE(SystemText(HRESULT(0xA0F1F1F1)).empty());
}

TEST_F(PageCalls, AThrowingFunctionFailsAndLeavesTheErrorText) {
    page_.SetErrorText("before");
    EXPECT_FALSE(page_.CallPageFunction("throws", nullptr, "x"));
    // Unlike an undefined name, the function was found and reached before the call failed, so it
    // is recorded.
    EXPECT_EQ(script_.calls.size(), 1u);
    // The text set beforehand comes back behind the prefix, which shows that this failure stores
    // no text of its own.
    EXPECT_EQ(page_.ErrorText(), "JSCall Error:\nbefore");
}

// A second document replaces the first: calls reach the new page's script.
TEST(PageDocuments, AttachingAnotherDocumentReplacesTheHeldOne) {
    ScriptDouble firstScript, secondScript;
    FakeHtmlDocument first(&firstScript), second(&secondScript);
    CWebPage page;
    ASSERT_TRUE(page.AttachDocument(first.Dispatch()));
    ASSERT_TRUE(page.AttachDocument(second.Dispatch()));
    EXPECT_TRUE(page.CallPageFunction("isReady", nullptr, nullptr));
    EXPECT_TRUE(firstScript.calls.empty());
    EXPECT_EQ(secondScript.calls.size(), 1u);
}

TEST(PageWithoutDocument, RecordsNullPointer) {
    CWebPage page;
    EXPECT_FALSE(page.CallPageFunction("clientCallJs", nullptr, "2"));
    EXPECT_EQ(page.ErrorText(), "JSCall Error:\nNULL pointer");
    // A fresh page, so that the text left by the failed call above can't satisfy the check below.
    CWebPage other;
    EXPECT_FALSE(other.AttachDocument(nullptr));
    EXPECT_EQ(other.ErrorText(), "JSCall Error:\nNULL pointer");
}

TEST(PageWithoutDocument, ANonHtmlDocumentIsRefused) {
    ScriptDouble notADocument;
    CWebPage page;
    // The double is a valid IDispatch but no HTML document, so the pointer being non-null is not
    // enough. After the refusal the page holds nothing to call into.
    EXPECT_FALSE(page.AttachDocument(&notADocument));
    EXPECT_FALSE(page.CallPageFunction("clientCallJs", nullptr, "2"));
}

}  // namespace
