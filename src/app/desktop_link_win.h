#pragma once
// The desktop shortcut to the running executable. Every failure is silent.
#include <cstddef>
#include <string>

// True when a ".lnk" file in `desktop` (the first 1000 entries, no
// subfolders) points at `executable`, compared byte for byte.
bool FindDesktopLink(const char* executable, const char* desktop);

// Reads the target path of the shortcut `linkFile` into `target`.
bool ResolveLinkTarget(const char* linkFile, char* target, size_t targetSize);

// Writes the shortcut `linkFile` to `target`, overwriting a file of that
// name; `icon` may be null (the shell then shows the target's own icon).
void CreateDesktopLink(const char* target, const char* linkFile, const char* icon);
void CreateDesktopLink(const char* target, const wchar_t* linkFile, const char* icon);

// Where the shortcut named after `title` lies: in `desktop` itself, under
// the title made safe as a file name (ShortcutFileName), with ".lnk". A
// title such as "..\Start Menu\x" names no other folder.
std::wstring DesktopLinkPath(const char* desktop, const char* title);
