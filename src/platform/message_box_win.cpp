/*
 * Shows UTF-8 texts through the wide call and ANSI texts through the ANSI call, where null becomes
 * empty.
 */
#include "platform/message_box.h"

#include <windows.h>

#include "platform/text.h"

void ShowMessage(const char* text, const char* caption) {
    MessageBoxW(nullptr, WideFromUtf8(text).c_str(), WideFromUtf8(caption).c_str(), MB_OK);
}

int AskAnsi(HWND owner, const char* text, const char* caption, UINT type) {
    return MessageBoxA(owner, text ? text : "", caption ? caption : "", type);
}
