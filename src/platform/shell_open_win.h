#pragma once
// Opening a link with the shell ("open" verb). Tests put a recorder in the
// shell's place so that no browser is started.
using ShellOpener = void (*)(const char* link);

void OpenWithShell(const char* link);
// Replaces the opener; null restores the shell. Returns the previous one.
ShellOpener SetShellOpener(ShellOpener opener);
