#!/usr/bin/env bash
# Runs a Windows program under 64-bit Wine in the project's own prefix.
#   scripts/wine.sh prepare      create the prefix once (idempotent)
#   scripts/wine.sh <exe> [args] run a program; its exit code is returned
# Needs a display (Xvfb): the callers start one.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$here/.deps/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No debugger dialog on a crash; no .NET installer prompt.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree=;winedbg.exe=d}"
# Wine takes the ANSI code page from the locale: 936 (GBK), as on the
# players' systems. Set through env, as the shell has no such locale.
# CLIENT_WINE_LOADER: another Wine loader (the 32-bit one, in the virtual
# machine of scripts/vm32.sh); 64-bit Wine by default.
wine="env LC_ALL=zh_CN.UTF-8 ${CLIENT_WINE_LOADER:-/usr/lib/wine/wine64}"

if [ "${1:-}" = prepare ]; then
  if [ ! -f "$WINEPREFIX/.prepared" ]; then
    rm -rf "$WINEPREFIX"
    $wine wineboot -i >/dev/null 2>&1
    # Without a window manager every hide or destroy would wait 2 s.
    $wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    /usr/lib/wine/wineserver -w
    # Wine links the user's folders (Desktop among them) to the Unix home:
    # make them real folders so runs never touch the home directory.
    for link in "$WINEPREFIX"/drive_c/users/*/*; do
      if [ -L "$link" ]; then rm "$link" && mkdir "$link"; fi
    done
    touch "$WINEPREFIX/.prepared"
  fi
  exit 0
fi
exec $wine "$@"
