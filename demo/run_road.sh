#!/usr/bin/env bash
# The road of one run against the demo platform, under Wine (with a display
# and a prepared prefix, as scripts/with-display.sh gives them):
#   demo/run_road.sh <build folder> <out folder> [port]
# Packages the sample deployment for the platform's port, signs it and two
# updates with throwaway certificates, starts the platform, drives the real
# program along the road (demo/road), and stops the platform. The pictures
# and the platform's request log end up in the out folder.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$1" out="$2" port="${3:-18080}"
# "any": a free loopback port (the tests' choice).
if [ "$port" = any ]; then
  port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
fi
pack="$here/build/native/tools/pack/pack"
mkdir -p "$out"
rm -rf "$out/player" "$out/updates" "$out"/*.png "$out/platform.log"
mkdir -p "$out/player" "$out/updates" "$out/certs"

# Throwaway signing certificates: "a" signs the program and its update, "b" is a stranger.
for name in a b; do
  [ -f "$out/certs/$name.crt" ] || openssl req -x509 -newkey rsa:2048 -nodes -days 3650 \
    -keyout "$out/certs/$name.key" -out "$out/certs/$name.crt" -subj "/CN=Demo signer $name" >/dev/null 2>&1
done
sign() { # certificate, input, output
  osslsigncode sign -certs "$out/certs/$1.crt" -key "$out/certs/$1.key" -h sha256 -in "$2" -out "$3" >/dev/null
}

# The sample deployment, pointed at this platform's port, as version 1.0, 2.0
# and 3.0: the pictures are drawn once, the settings differ.
rm -rf "$out/deployment"
python3 "$here/demo/make_skins.py" "$here/demo/deployment" "$out/deployment" >/dev/null
package() { # version, output
  local folder="$out/deployment-$1"
  rm -rf "$folder"
  cp -r "$out/deployment" "$folder"
  python3 - "$folder/config/cg.txt" "$port" "$1" <<'PY'
import re, sys
path, port, version = sys.argv[1], sys.argv[2], sys.argv[3]
text = open(path, "rb").read()
text = text.replace(b"127.0.0.1:18080", b"127.0.0.1:" + port.encode())
text = re.sub(rb"^port=\d+", b"port=" + port.encode(), text, flags=re.M)
text = re.sub(rb"^version=[^\r\n]*", b"version=" + version.encode(), text, flags=re.M)
open(path, "wb").write(text)
PY
  "$pack" "$build/Launcher.exe" "$folder" "$out/unsigned-$1.exe" >/dev/null
}
package 1.0
package 2.0
package 3.0
sign a "$out/unsigned-1.0.exe" "$out/player/Launcher.exe"
sign a "$out/unsigned-2.0.exe" "$out/updates/Launcher-2.0.exe"
sign b "$out/unsigned-3.0.exe" "$out/updates/Launcher-3.0-other-signer.exe"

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
