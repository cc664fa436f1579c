#!/usr/bin/env bash
# The packages of the road of one run (demo/drive_road.sh drives it):
#   demo/road_packages.sh <build folder> <out folder> <port>
# Packages the sample deployment with the build's Launcher.exe for the
# platform's port, as version 1.0, 2.0 and 3.0, and signs them with
# throwaway certificates: "a" signs the program (player/Launcher.exe) and
# its update (updates/Launcher-2.0.exe), "b" is a stranger
# (updates/Launcher-3.0-other-signer.exe). Needs the native pack, openssl
# and osslsigncode; no Wine.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$1" out="$2" port="$3"
pack="$here/build/native/tools/pack/pack"
mkdir -p "$out"
rm -rf "$out/player" "$out/updates"
mkdir -p "$out/player" "$out/updates" "$out/certs"

for name in a b; do
  [ -f "$out/certs/$name.crt" ] || openssl req -x509 -newkey rsa:2048 -nodes -days 3650 \
    -keyout "$out/certs/$name.key" -out "$out/certs/$name.crt" -subj "/CN=Demo signer $name" >/dev/null 2>&1
done
sign() { # certificate, input, output
  osslsigncode sign -certs "$out/certs/$1.crt" -key "$out/certs/$1.key" -h sha256 -in "$2" -out "$3" >/dev/null
}

# The sample deployment, pointed at this platform's port: the pictures are
# drawn once, the settings differ.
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
