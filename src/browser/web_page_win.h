#pragma once
// Calls of global functions of a loaded page, by name, with string
// arguments, through the document's script object.
#include <windows.h>
#include <mshtml.h>

#include <string>

#include "platform/com_ptr.h"

class CWebPage {
public:
    virtual ~CWebPage() = default;

    // The document as get_Document of the host gave it (the caller keeps
    // its own reference). False for null or a non-HTML document.
    bool AttachDocument(IDispatch* document);
    // Lets go of the document: the page's functions are called no more.
    void DetachDocument() { document_.Reset(); }
    bool GetScriptObject(ComPtr<IDispatch>& script);
    // Calls `name` with the comma-separated pieces of `arguments` (null:
    // none; at most 8, further ones ignored), each passed as a string.
    bool CallPageFunction(const char* name, VARIANT* result, const char* arguments);

    void SetErrorText(const std::string& text) { errorText_ = "JSCall Error:\n" + text; }
    const std::string& ErrorText() const { return errorText_; }
    static std::string FormatSystemError(HRESULT code);

private:
    ComPtr<IHTMLDocument2> document_;
    std::string errorText_;
};
