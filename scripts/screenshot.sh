#!/usr/bin/env bash
# Takes the README's screenshot: the packaged sample's launcher (background,
# buttons, the black web area that waits for its page) as Wine shows it in
# Xvfb. Run after scripts/demo.sh.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$here/docs/launcher-pair.png}"
mkdir -p "$(dirname "$out")"
shoot() {
  (cd "$here/build/demo" && "$here/scripts/wine.sh" "$here/build/demo/Launcher.exe" >/dev/null 2>&1 &)
  sleep 6
  # Xvfb's screen is 1280x1024; the pair (640x420) is centred on it.
  import -window root -crop 680x460+300+282 +repage "$out"
  /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
}
export -f shoot
export here out
"$here/scripts/with-display.sh" bash -c shoot
echo "screenshot: $out"
