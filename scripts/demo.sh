#!/usr/bin/env bash
# The main job: builds the client, packages the sample deployment the way a
# deployer does (signed with a throwaway certificate), starts the demo game
# platform on 127.0.0.1:18080 and drives the real program under 64-bit Wine
# along the road of one run: launcher, login to the game window, GM chat
# window, boss key, full screen, server list and a switch of server, close
# and restart, log-out, self-update. Pictures of each window go to
# build/demo/. With DISPLAY set it runs on that display; otherwise in Xvfb.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
demo="$here/build/demo"
"$here/scripts/install.sh" --demo-build
mkdir -p "$demo"

# While the builds compile, Wine, Xvfb and the road's other tools are
# installed and the Wine prefix is made (once): the package installs wait
# mostly on the network and the disk, and the builds leave a core idle now
# and then.
run_tools_log="$demo/run-tools.log"
{ "$here/scripts/install.sh" --demo && "$here/scripts/with-display.sh" true; } </dev/null >"$run_tools_log" 2>&1 &
run_tools=$!
echo "demo: what runs the road (Wine, Xvfb, the signing tools) and the Wine prefix come meanwhile ($run_tools_log)"
run_tools_ready() {
  if ! wait $run_tools; then
    echo "demo: FAILED to install what runs the road or to make the Wine prefix ($run_tools_log):" >&2
    cat "$run_tools_log" >&2
    return 1
  fi
}
if ! "$here/scripts/build.sh" --demo; then
  wait $run_tools || true
  exit 1
fi
run_tools_ready

road() {
  "$here/scripts/wine.sh" prepare
  "$here/demo/run_road.sh" "$here/build/x86_64" "$demo" 18080
}
export -f road
export here demo
set +e
if [ -n "${DISPLAY:-}" ]; then road; else "$here/scripts/with-display.sh" bash -c road; fi
result=$?
set -e
# The 32-bit release package for players, beside the one Wine runs here,
# from the sample the road has drawn (the platform's port is the sample's).
if [ ! -f "$demo/deployment/config/style.png" ]; then
  python3 "$here/demo/make_skins.py" "$here/demo/deployment" "$demo/deployment" >/dev/null
fi
"$here/build/native/tools/pack/pack" "$here/build/i686/Launcher.exe" "$demo/deployment" "$demo/Launcher-i686.exe"
echo
echo "demo: what the platform saw (build/demo/platform.log):"
sed 's/^/  /' "$demo/platform.log"
echo
echo "demo: pictures of each window the player met:"
ls -1 "$demo"/*.png | sed 's|^|  |'
echo "demo: the packaged program is $demo/player/Launcher.exe (32-bit release: $demo/Launcher-i686.exe)"
exit $result
