#!/usr/bin/env bash
# The game window's costs under Wine, side by side with a bare program of
# the same toolchain that loads the same system libraries and shows a
# window of the same size and kind: start-up to the first window, processor
# time while idle, private bytes after opening; the processor time while
# the GM button flashes and after it has stopped (the sample package, with
# the X server's and wineserver's share); and GDI+ decoding of the sample's
# pictures. Run after scripts/build.sh (it uses the test packages).
#   scripts/measure-costs.sh [start-up runs] [idle seconds]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-11}"
idle="${2:-60}"
measure() {
  bin="$here/build/x86_64"
  # game.exe opens the game window at once (firstUrl); its page and account
  # interface go nowhere, so it waits for no network.
  game="$bin/packages/game.exe"
  cd "$bin/packages"
  echo "game window, start-up:"
  "$here/scripts/wine.sh" "$bin/startup_probe.exe" --any-window "$runs" "$game" "$bin/bare_start.exe" "" game 2>/dev/null
  echo "game window, $idle s with nothing happening:"
  "$here/scripts/wine.sh" "$bin/idle_probe.exe" "$idle" "$game" 2>/dev/null
  echo "bare program of the same kind, $idle s:"
  "$here/scripts/wine.sh" "$bin/idle_probe.exe" "$idle" "$bin/bare_start.exe" game 2>/dev/null
  echo "game window, $idle s with the GM button flashing, then $idle s after it has stopped:"
  # wineserver of this prefix: the one started with its WINEPREFIX.
  wineserver=""
  for pid in $(pgrep wineserver); do
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -xF "WINEPREFIX=$WINEPREFIX" >/dev/null; then wineserver="$pid"; fi
  done
  echo "  (Unix processes: X server $XVFB_PID, wineserver ${wineserver:-not found})"
  "$here/scripts/wine.sh" "$bin/flash_probe.exe" "$idle" "$bin/packages/good.exe" $XVFB_PID $wineserver 2>/dev/null
  echo "GDI+ decoding of the sample's pictures:"
  "$here/scripts/wine.sh" "$bin/picture_decode_benchmark.exe" "$bin/packages/deployment/config" 2>/dev/null
}
export -f measure
export here runs idle
"$here/scripts/with-display.sh" bash -c measure
