#!/usr/bin/env bash
# Drives the road of one run under Wine (with a display and a prepared
# prefix, as scripts/with-display.sh gives them), on the packages
# demo/road_packages.sh made in the out folder for the same port:
#   demo/drive_road.sh <build folder> <out folder> <port>
# Starts the platform, drives the real program along the road (the build's
# road.exe, demo/road), and stops the platform. The pictures and the
# platform's request log end up in the out folder.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$1" out="$2" port="$3"
for file in player/Launcher.exe updates/Launcher-2.0.exe updates/Launcher-3.0-other-signer.exe deployment-1.0; do
  [ -e "$out/$file" ] || { echo "road: FAILED: $out/$file is missing (demo/road_packages.sh)"; exit 1; }
done
rm -f "$out"/*.png "$out/platform.log"

# The platform, on the port the package names.
python3 "$here/demo/platform/server.py" --deployment "$out/deployment-1.0" --port "$port" \
  --log "$out/platform.log" &
platform=$!
trap 'kill $platform 2>/dev/null || true' EXIT
# It says so once it listens; a port someone else took ends it at once.
listening() { grep -q listening "$out/platform.log" 2>/dev/null; }
for _ in $(seq 600); do
  listening || ! kill -0 $platform 2>/dev/null && break
  sleep 0.1
done
if ! listening; then
  echo "road: FAILED: the demo platform does not listen on 127.0.0.1:$port"
  exit 1
fi

winpath() { echo "Z:$1" | tr / '\\'; }
set +e
"$here/scripts/wine.sh" "$build/road.exe" "$(winpath "$out/player")" "http://127.0.0.1:$port" \
  "$(winpath "$out")" "$(winpath "$out/platform.log")" \
  "$out/updates/Launcher-2.0.exe" "$out/updates/Launcher-3.0-other-signer.exe" 2>/dev/null
result=$?
set -e
kill $platform 2>/dev/null || true
wait $platform 2>/dev/null || true

# What the platform saw: the signed requests passed its check, and the
# servers of the sample's server list are its game pages.
if ! grep -q "type=1&.*account name for skey s7 (signature ok)" "$out/platform.log"; then
  echo "road: FAILED: the platform saw no correctly signed account request"; result=1
fi
if ! grep -q "type=2&.*GM chat page for skey s7 (signature ok)" "$out/platform.log"; then
  echo "road: FAILED: the platform saw no correctly signed GM chat page request"; result=1
fi
if grep -q REFUSED "$out/platform.log"; then
  echo "road: FAILED: the platform refused a request's signature"; result=1
fi
if grep -q "NOT a game page" "$out/platform.log"; then
  echo "road: FAILED: a server of the sample's server list is no game page of the platform"; result=1
fi
exit $result
