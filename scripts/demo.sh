#!/usr/bin/env bash
# The main job: builds the client, packages the sample deployment the way a
# deployer does, and starts the packaged program under 64-bit Wine.
# With DISPLAY set it runs on that display; otherwise in Xvfb.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/build.sh"

demo="$here/build/demo"
rm -rf "$demo" && mkdir -p "$demo"
python3 "$here/demo/make_skins.py" "$here/demo/deployment" "$demo/deployment"
pack="$here/build/native/tools/pack/pack"
"$pack" "$here/build/i686/Launcher.exe" "$demo/deployment" "$demo/Launcher-i686.exe"
"$pack" "$here/build/x86_64/Launcher.exe" "$demo/deployment" "$demo/Launcher.exe"

run() {
  export WINEPREFIX="${WINEPREFIX:-$here/.deps/wineprefix}"
  desktop="$WINEPREFIX/drive_c/users/$(whoami)/Desktop"
  "$here/scripts/wine.sh" prepare
  cd "$demo"
  # The packaged program as a player starts it: the launcher opens.
  "$here/scripts/wine.sh" "$demo/Launcher.exe" >/dev/null 2>&1 &
  sleep 6
  import -window root -crop 680x460+300+282 +repage "$demo/launcher.png" &&
    echo "demo: the launcher, as the player sees it: $demo/launcher.png"
  echo "demo: desktop shortcuts in the Wine prefix:"
  ls -1 "$desktop"/*.lnk 2>/dev/null | sed 's|.*/|  |' || echo "  (none)"
  /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  wait || true
}

if [ -n "${DISPLAY:-}" ]; then
  run
else
  export -f run
  export here demo
  "$here/scripts/with-display.sh" bash -c run
fi
echo "demo: packages in $demo (Launcher-i686.exe is the 32-bit release build)"
