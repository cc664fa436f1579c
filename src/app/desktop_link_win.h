#pragma once
// The desktop shortcut to the running executable. Every failure is silent.
// Paths are wide: a program whose folder the ANSI code page cannot spell
// still gets a shortcut that finds it.
#include <cstddef>
#include <string>

// True when a ".lnk" file in `desktop` (the first 1000 entries, no
// subfolders) points at `executable`, compared character for character.
// A found one that starts the program elsewhere than in its own folder
// (made by an earlier version) is given that folder and saved.
bool FindDesktopLink(const wchar_t* executable, const wchar_t* desktop);

// Reads the target path of the shortcut `linkFile` into `target`.
bool ResolveLinkTarget(const wchar_t* linkFile, wchar_t* target, size_t targetSize);

// Writes the shortcut `linkFile` to `target`, overwriting a file of that
// name, with the target's folder as its working folder (the program's
// self-update works in its own folder); `icon` may be null (the shell then
// shows the target's own icon).
void CreateDesktopLink(const wchar_t* target, const wchar_t* linkFile, const wchar_t* icon);

// Where the shortcut named after `title` (settings text, ANSI code page)
// lies: in `desktop` itself, under the title made safe as a file name
// (ShortcutFileName), with ".lnk". A title such as "..\Start Menu\x" names
// no other folder.
std::wstring DesktopLinkPath(const wchar_t* desktop, const char* title);
