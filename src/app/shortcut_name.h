#pragma once
// The file name of the desktop shortcut, made from the `title` setting so
// that it can only ever name a file in the desktop folder itself.
#include <string>

// `title` made safe as a file name (without ".lnk"): separators, the
// characters file names cannot hold and control characters become "_",
// a run of dots becomes one dot, blanks and dots at either end go, and a
// name the system reserves for a device (CON, PRN, AUX, NUL, COM1 ... COM9,
// LPT1 ... LPT9, with any extension) gets a "_" in front. UTF-16 text, as
// the system's file names are; an empty result names the shortcut ".lnk".
std::u16string ShortcutFileName(const std::u16string& title);
