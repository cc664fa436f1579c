#!/usr/bin/env bash
# Installs everything the build, the demo and the tests need. Idempotent:
# each step checks whether its result is already there.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deps="$here/.deps"

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

packages=(
  cmake make g++ pkg-config dpkg-dev python3 locales
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64 libz-mingw-w64-dev
  libminizip-dev libsimpleini-dev libjsoncpp-dev libmd-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev libpng-dev
  wine wine64 xvfb xauth imagemagick
  osslsigncode openssl zip fonts-wqy-microhei
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f '${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "install: apt packages: ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Wine takes the players' code page (936, GBK) from a Chinese locale, and
# needs it to exist on the Unix side to write Chinese file names.
if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf8$'; then
  as_root localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi

# Source packages for the MinGW builds of minizip and jsoncpp: Debian ships
# no MinGW binaries of them. The deb-src entry copies the machine's own
# apt source (same mirror), so nothing about the registry lives in the repo.
src_list=/etc/apt/sources.list.d/client-deb-src.sources
if [ ! -f "$src_list" ]; then
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | as_root tee "$src_list"
  as_root apt-get update -qq
fi

mkdir -p "$deps/src"
fetch_source() { # package, directory glob
  if ! compgen -G "$deps/src/$2" >/dev/null; then
    # The release suite first: security mirrors do not always carry sources.
    . /etc/os-release
    (cd "$deps/src" && { apt-get source -qq "$1/$VERSION_CODENAME" || apt-get source -qq "$1"; } >/dev/null)
  fi
}
fetch_source zlib 'zlib-*/contrib/minizip'
fetch_source libjsoncpp 'libjsoncpp-*/amalgamate.py'

zlib_src="$(ls -d "$deps"/src/zlib-*/ | head -1)"
json_src="$(ls -d "$deps"/src/libjsoncpp-*/ | head -1)"

if [ ! -f "$deps/jsoncpp/dist/jsoncpp.cpp" ]; then
  mkdir -p "$deps/jsoncpp"
  (cd "$json_src" && python3 amalgamate.py -s "$deps/jsoncpp/dist/jsoncpp.cpp" >/dev/null)
fi

for triple in i686-w64-mingw32 x86_64-w64-mingw32; do
  prefix="$deps/$triple"
  # SimpleIni is header-only: the MinGW build takes the installed header
  # from here, as /usr/include must never be on a MinGW include path.
  mkdir -p "$prefix/include" && cp -u /usr/include/SimpleIni.h "$prefix/include/"
  [ -f "$prefix/lib/libminizip.a" ] && [ -f "$prefix/lib/libjsoncpp.a" ] && [ -f "$prefix/lib/.posix" ] && continue
  echo "install: minizip and jsoncpp for $triple"
  rm -rf "$prefix/lib" "$prefix/obj" && mkdir -p "$prefix/include/minizip" "$prefix/include/json" "$prefix/lib" "$prefix/obj"
  for f in ioapi unzip zip; do
    "$triple-gcc-posix" -O2 -c "$zlib_src/contrib/minizip/$f.c" -o "$prefix/obj/$f.o"
    cp "$zlib_src/contrib/minizip/$f.h" "$prefix/include/minizip/"
  done
  cp "$zlib_src/contrib/minizip/crypt.h" "$prefix/include/minizip/" 2>/dev/null || true
  "$triple-ar" rcs "$prefix/lib/libminizip.a" "$prefix"/obj/{ioapi,unzip,zip}.o
  "$triple-g++-posix" -O2 -ffunction-sections -fdata-sections -I"$deps/jsoncpp/dist" \
    -c "$deps/jsoncpp/dist/jsoncpp.cpp" -o "$prefix/obj/jsoncpp.o"
  cp "$deps"/jsoncpp/dist/json/*.h "$prefix/include/json/"
  "$triple-ar" rcs "$prefix/lib/libjsoncpp.a" "$prefix/obj/jsoncpp.o"
  touch "$prefix/lib/.posix"
done
echo "install: done"
