#pragma once
// Message boxes with the program's own (UTF-8) texts: no owner, OK only.
void ShowMessage(const char* text, const char* caption);
