/*
 * Turns ANSI text into COM strings and back; the launcher's event handlers pass BstrOf's result
 * straight to AnsiFromBstr, whose null check covers a VARIANT without a string.
 */
#include "platform/com_types_win.h"

#include <windows.h>

#include "platform/text.h"

Bstr Bstr::FromAnsi(const char* text) {
    Bstr result;
    std::wstring wide = WideFromAnsi(text ? text : "");
    result.value_ = SysAllocStringLen(wide.data(), UINT(wide.size()));
    return result;
}

std::string AnsiFromBstr(BSTR text) {
    if (!text) return {};
    // Measures only; with the length given, no terminator is counted.
    int length = WideCharToMultiByte(CP_ACP, 0, text, int(SysStringLen(text)), nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(length > 0 ? length : 0), '\0');
    if (length > 0) WideCharToMultiByte(CP_ACP, 0, text, int(SysStringLen(text)), bytes.data(), length, nullptr, nullptr);
    return bytes;
}

// The string still belongs to the VARIANT: callers must not free it.
BSTR BstrOf(const VARIANT* value) {
    if (!value) return nullptr;
    if (value->vt == VT_BSTR) return value->bstrVal;
    if (value->vt == (VT_BSTR | VT_BYREF) && value->pbstrVal) return *value->pbstrVal;
    if (value->vt == (VT_VARIANT | VT_BYREF)) return BstrOf(value->pvarVal);
    return nullptr;
}
