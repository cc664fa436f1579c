#!/usr/bin/env bash
# Runs a command with an Xvfb display and a warm Wine prefix, then stops
# both. Wine's background processes are started here with their output
# detached, so they never hold the command's output open.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$here/.deps/wineprefix}"

# XVFB_SCREEN sets the screen (width x height x depth) for runs that need another.
display_file="$(mktemp)"
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb=$!
export XVFB_PID="$xvfb"  # for measurements of the X server's share of the work
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$display_file")"
rm -f "$display_file"

# A server left by an earlier run must be gone before ours starts.
stop_wine() {
  /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver -w >/dev/null 2>&1 || true
}
stop() {
  stop_wine
  kill "$xvfb" 2>/dev/null || true
}
trap stop EXIT
stop_wine

"$here/scripts/wine.sh" prepare
/usr/lib/wine/wineserver -p >/dev/null 2>&1 </dev/null
"$here/scripts/wine.sh" cmd /c exit >/dev/null 2>&1 </dev/null || true
"$@"
