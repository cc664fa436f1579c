/*
 * Passes links through one replaceable function pointer, which starts as the shell call and falls
 * back to it, so it is never null.
 */
#include "platform/shell_open_win.h"

#include <windows.h>
#include <shellapi.h>

namespace {
void OpenThroughShell(const char* link) { ShellExecuteA(nullptr, "open", link, nullptr, nullptr, SW_SHOWNORMAL); }
ShellOpener opener = OpenThroughShell;
}  // namespace

void OpenWithShell(const char* link) { opener(link); }

ShellOpener SetShellOpener(ShellOpener replacement) {
    ShellOpener previous = opener;
    opener = replacement ? replacement : OpenThroughShell;
    return previous;
}
