#pragma once
// Message boxes.
#include <windows.h>

// The program's own (UTF-8) texts: no owner, OK only.
void ShowMessage(const char* text, const char* caption);

// Texts from the settings, in the system ANSI code page (GBK on the
// players' systems), owned by `owner`, of `type`; returns the button pressed.
int AskAnsi(HWND owner, const char* text, const char* caption, UINT type);
