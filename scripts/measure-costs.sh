#!/usr/bin/env bash
# What the windows cost once open, under Wine: the processor time over a
# stretch in which nothing happens and the private bytes after opening, of
# the launcher and the game window, each against the browser yardstick (a
# work-area window hosting the WebBrowser control, tests/app/browser_start_win.cpp)
# at the same address; the game window's processor time while its GM
# button flashes and after it has stopped (with the X server's and
# wineserver's share); decoding the sample's pictures, with GDI+ alone and
# as the program does (its own PNG reader for them all); and the title band
# rewritten by page script at 1920 x 1080 (Google Benchmark). The
# sample is packaged for the page server's port (tests/benchmarks/page_server.py),
# which answers every request at once.
# Run after the programs are built (scripts/bench.sh builds them).
#   scripts/measure-costs.sh [idle seconds]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
idle="${1:-60}"
source "$here/tests/benchmarks/page_setup.sh"
start_page_server
bench="$here/build/bench"
package_sample launcher "$bench/launcher"
package_sample game "$bench/game"

measure() {
  set -euo pipefail
  bin="$here/build/x86_64"
  idle_probe() { "$here/scripts/wine.sh" "$bin/idle_probe.exe" "$idle" "$@" 2>/dev/null; }
  cd "$bench/launcher"
  echo "launcher, $idle s with nothing happening:"
  idle_probe "$PWD/Launcher.exe"
  echo "browser yardstick at the login page, $idle s:"
  idle_probe "$bin/browser_start.exe" "$(cat page)"
  cd "$bench/game"
  echo "game window, $idle s with nothing happening:"
  idle_probe "$PWD/Launcher.exe"
  echo "browser yardstick at the game page, $idle s:"
  idle_probe "$bin/browser_start.exe" "$(cat page)"
  echo "game window, $idle s with the GM button flashing, then $idle s after it has stopped:"
  # wineserver of this prefix: the one started with its WINEPREFIX.
  wineserver=""
  for pid in $(pgrep wineserver); do
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -xF "WINEPREFIX=$WINEPREFIX" >/dev/null; then wineserver="$pid"; fi
  done
  echo "  (Unix processes: X server $XVFB_PID, wineserver ${wineserver:-not found})"
  "$here/scripts/wine.sh" "$bin/flash_probe.exe" "$idle" Launcher.exe $XVFB_PID $wineserver 2>/dev/null
  echo "decoding the sample's pictures, with GDI+ alone and as the program does (a process each):"
  for way in gdiplus program; do
    "$here/scripts/wine.sh" "$bin/picture_decode_benchmark.exe" "$bench/game/deployment/config" 20 $way 2>/dev/null
  done
}
export -f measure
export here idle bench
"$here/scripts/with-display.sh" bash -c measure

# The title band rewritten by page script (JsCallClient 6, getGsName), on
# a screen of the size the goal names.
title() {
  set -euo pipefail
  cd "$bench/game"
  "$here/scripts/wine.sh" "$here/build/x86_64/title_rewrite_benchmark.exe" Launcher.exe \
    --benchmark_repetitions=9 --benchmark_report_aggregates_only=true 2>/dev/null
}
export -f title
echo "the title band rewritten by page script, 1920 x 1080 (one call and the painting it leaves; the median row):"
XVFB_SCREEN=1920x1080x24 "$here/scripts/with-display.sh" bash -c title
