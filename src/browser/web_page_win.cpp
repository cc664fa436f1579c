/*
 * Calls a script function of a loaded page by name. AttachDocument has to succeed first;
 * CallPageFunction then fetches the script object, looks up the function's DISPID and invokes it
 * with string arguments. A null document, a call with none attached and a failed name lookup leave
 * a text in ErrorText; other failures just return false.
 */
#include "browser/web_page_win.h"

#include <new>
#include <vector>

#include "browser/script_arguments.h"
#include "platform/com_types_win.h"

bool CWebPage::AttachDocument(IDispatch* document) {
    if (!document) {
        SetErrorText("NULL pointer");
        return false;
    }
    // The old document goes first, so after a failed attach later calls fail instead of reaching
    // the previous page.
    document_.Reset();
    return SUCCEEDED(document->QueryInterface(IID_IHTMLDocument2, document_.PutVoid())) && document_;
}

bool CWebPage::GetScriptObject(ComPtr<IDispatch>& script) {
    if (!document_) {
        SetErrorText("NULL pointer");
        return false;
    }
    return SUCCEEDED(document_->get_Script(script.Put())) && script;
}

std::string CWebPage::FormatSystemError(HRESULT code) {
    char* text = nullptr;
    // The system allocates the buffer and stores its address through &text, hence the cast here
    // and the LocalFree once the text is copied.
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, DWORD(code),
                                  MAKELANGID(LANG_NEUTRAL, SUBLANG_SYS_DEFAULT), reinterpret_cast<char*>(&text), 0,
                                  nullptr);
    if (length == 0 || !text) return "FormatMessage Netive Error";
    std::string message(text, length);
    LocalFree(text);
    return message;
}

bool CWebPage::CallPageFunction(const char* name, VARIANT* result, const char* arguments) {
    try {
        ComPtr<IDispatch> script;
        if (!GetScriptObject(script)) return false;
        Bstr member = Bstr::FromAnsi(name);
        LPOLESTR names[] = {member.Get()};
        DISPID dispid = 0;
        HRESULT hr = script->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &dispid);
        if (FAILED(hr)) {
            SetErrorText(FormatSystemError(hr));
            return false;
        }

        // DISPPARAMS holds the arguments last first.
        std::vector<std::string> pieces = SplitScriptArguments(arguments);
        // Owns the BSTRs that the slots merely point to, so it must outlive Invoke. For "a,b,c" it
        // holds c, b, a.
        std::vector<Bstr> strings;
        std::vector<VARIANT> slots(pieces.size());
        for (size_t i = 0; i < pieces.size(); ++i) strings.push_back(Bstr::FromAnsi(pieces[pieces.size() - 1 - i].c_str()));
        for (size_t i = 0; i < slots.size(); ++i) {
            VariantInit(&slots[i]);
            slots[i].vt = VT_BSTR;
            slots[i].bstrVal = strings[i].Get();
        }
        DISPPARAMS params{slots.data(), nullptr, UINT(slots.size()), 0};
        EXCEPINFO exception{};
        UINT argumentError = UINT(-1);
        Variant answer;
        hr = script->Invoke(dispid, IID_NULL, 0, DISPATCH_METHOD, &params, &answer, &exception, &argumentError);
        // The caller of Invoke frees these. They stay null when no exception was filled in, which
        // SysFreeString accepts.
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
        if (FAILED(hr)) return false;
        // VariantCopy clears its target first, so the caller must pass an initialised VARIANT.
        if (result) VariantCopy(result, &answer);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
