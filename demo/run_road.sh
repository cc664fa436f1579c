#!/usr/bin/env bash
# The road of one run against the demo platform, under Wine (with a display
# and a prepared prefix, as scripts/with-display.sh gives them):
#   demo/run_road.sh <build folder> <out folder> [port]
# Packages the sample deployment for the platform's port, signs it and two
# updates with throwaway certificates (demo/road_packages.sh), then starts
# the platform, drives the real program along the road (demo/road) and stops
# the platform (demo/drive_road.sh). The pictures and the platform's request
# log end up in the out folder.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$1" out="$2" port="${3:-18080}"
# "any": a free loopback port (the tests' choice).
if [ "$port" = any ]; then
  port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
fi
"$here/demo/road_packages.sh" "$build" "$out" "$port"
exec "$here/demo/drive_road.sh" "$build" "$out" "$port"
