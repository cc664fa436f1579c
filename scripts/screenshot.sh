#!/usr/bin/env bash
# Takes the README's screenshot: the sample deployment's layered launcher
# pair (background, buttons, the black web area that waits for its page)
# as Wine shows it in Xvfb. Run after scripts/demo.sh.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$here/docs/launcher-pair.png}"
mkdir -p "$(dirname "$out")"
shoot() {
  "$here/scripts/wine.sh" "$here/build/x86_64/launcher_preview.exe" "$here/build/demo/Launcher.exe" 8000 \
    >/dev/null 2>&1 &
  sleep 5
  # Xvfb's screen is 1280x1024; the pair (640x420) is centred on it.
  import -window root -crop 680x460+300+282 +repage "$out"
  wait
}
export -f shoot
export here out
"$here/scripts/with-display.sh" bash -c shoot
echo "screenshot: $out"
