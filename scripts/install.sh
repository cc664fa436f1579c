#!/usr/bin/env bash
# Installs everything the build, the demo and the tests need. Idempotent:
# each step checks whether its result is already there.
#   scripts/install.sh                everything the tests need
#   scripts/install.sh --demo         all but the 32-bit test build's packages
#                                     (the i386 libraries, multilib, qemu-user)
#   scripts/install.sh --demo-build   only what the demo's builds need: not
#                                     Wine, Xvfb and the other tools that run
#                                     the road (scripts/demo.sh installs those
#                                     while the builds compile)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deps="$here/.deps"
for_tests=yes for_running=yes
case "${1:-}" in
  "") ;;
  --demo) for_tests=no ;;
  --demo-build) for_tests=no for_running=no ;;
  *) echo "usage: scripts/install.sh [--demo | --demo-build]" >&2; exit 2 ;;
esac

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

# The builds. MinGW-w64 in its posix thread model only (cmake/mingw-common.cmake):
# the plain g++-mingw-w64-* packages add the win32 model's compilers too,
# about 110 MB of packages the build never runs.
packages=(
  cmake make g++ pkg-config dpkg-dev python3
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64 libz-mingw-w64-dev
  libminizip-dev libsimpleini-dev libcjson-dev libjsoncpp-dev libmd-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev libpng-dev libssl-dev libstb-dev libgdk-pixbuf-2.0-dev
  publicsuffix
)
# Running the Windows programs (Wine in Xvfb, in a Chinese locale), and the
# road's packaging and signing. The font is the one Wine draws the program's
# Chinese texts with here, and the one the native pack measures captions in.
packages_running=(
  locales wine wine64 xvfb xauth imagemagick
  osslsigncode openssl zip fonts-wqy-microhei
)
# The 32-bit test build (cmake/native32.cmake): Debian's i386 libraries;
# and the virtual machine that runs the 32-bit release under 32-bit Wine
# (scripts/vm32.sh makes its root with debootstrap, boots it with qemu).
packages_32bit_tests=(
  g++-multilib qemu-user-static
  libgtest-dev:i386 zlib1g-dev:i386 libminizip-dev:i386 libcjson-dev:i386
  libjsoncpp-dev:i386 libmd-dev:i386 libpng-dev:i386 libssl-dev:i386 libstb-dev:i386 libgdk-pixbuf-2.0-dev:i386
  qemu-system-x86 debootstrap
)
# The update server as deployers run it, for the end-to-end update test:
# the test starts its own nginx (Debian's package does not start one here,
# and a system one on port 80 would not be in its way).
packages_tests=(nginx)
[ "$for_running" = yes ] && packages+=("${packages_running[@]}")
[ "$for_tests" = yes ] && packages+=("${packages_32bit_tests[@]}" "${packages_tests[@]}")

# i386 packages for the 32-bit tests, but never 32-bit Wine: it cannot run
# on this kernel, and once installed every 64-bit Wine prefix runs a 32-bit
# set-up that breaks the Windows tests. The pin keeps apt from choosing it,
# even as wine64's recommendation.
no_wine32=/etc/apt/preferences.d/client-no-wine32
no_wine32_pin="$(printf '%s\n' 'Package: wine32:i386 libwine:i386' 'Pin: release *' 'Pin-Priority: -1')"
if [ "$(cat "$no_wine32" 2>/dev/null)" != "$no_wine32_pin" ]; then
  echo "$no_wine32_pin" | as_root tee "$no_wine32" >/dev/null
fi
if [ "$for_tests" = yes ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
fi

# Source packages for the MinGW builds of minizip and cJSON: Debian ships
# no MinGW binaries of them. The deb-src entry copies the machine's own
# apt source (same mirror), so nothing about the registry lives in the repo.
# It is added before the package lists are fetched, so one update does.
src_list=/etc/apt/sources.list.d/client-deb-src.sources
lists_stale=no
if [ ! -f "$src_list" ]; then
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | as_root tee "$src_list" >/dev/null
  lists_stale=yes
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f '${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ] || [ "$lists_stale" = yes ]; then
  as_root apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "install: apt packages: ${missing[*]}"
  # Unsafe I/O: dpkg does not sync each file it unpacks (an install cut off
  # by a crash is simply run again).
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    -o Dpkg::Options::=--force-unsafe-io "${missing[@]}"
fi
if dpkg-query -W -f '${Status}\n' wine32:i386 2>/dev/null | grep -q '^install ok installed'; then
  echo "install: wine32 is installed: it breaks the 64-bit Wine prefix; remove it (apt-get purge wine32:i386)" >&2
  exit 1
fi

# Wine takes the players' code page (936, GBK) from a Chinese locale, and
# needs it to exist on the Unix side to write Chinese file names.
if [ "$for_running" = yes ] && ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf8$'; then
  as_root localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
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
fetch_source cjson 'cjson-*/cJSON.c'
# Google Benchmark for the benchmarks that run under Wine: Debian ships it
# for Linux only; the MinGW builds compile it from its source package.
fetch_source benchmark 'benchmark-*/CMakeLists.txt'

zlib_src="$(ls -d "$deps"/src/zlib-*/ | head -1)"
cjson_src="$(ls -d "$deps"/src/cjson-*/ | head -1)"

for triple in i686-w64-mingw32 x86_64-w64-mingw32; do
  prefix="$deps/$triple"
  # SimpleIni is header-only: the MinGW build takes the installed header
  # from here, as /usr/include must never be on a MinGW include path.
  mkdir -p "$prefix/include" && cp -u /usr/include/SimpleIni.h "$prefix/include/"
  # minizip, built for size. The program reads archives only (ioapi, unzip).
  # On i686 those two have no unwind tables: the linker keeps every unwind
  # table, and with it every function a table names, called or not; C++
  # exceptions are the tables' only use there, and the program's stream
  # functions never throw through this C code. zip.c keeps its tables: the
  # deployer's tool writes through stream functions that may throw.
  # (x86_64's tables are Windows' own stack unwinding: all files keep them.)
  if [ ! -f "$prefix/lib/libminizip.a" ] || [ ! -f "$prefix/lib/.minizip-for-size" ]; then
    echo "install: minizip for $triple"
    mkdir -p "$prefix/include/minizip" "$prefix/lib" "$prefix/obj"
    for f in ioapi unzip zip; do
      tables=()
      [ "$triple" = i686-w64-mingw32 ] && [ "$f" != zip ] && tables=(-fno-asynchronous-unwind-tables)
      "$triple-gcc-posix" -Os -ffunction-sections -fdata-sections "${tables[@]}" \
        -c "$zlib_src/contrib/minizip/$f.c" -o "$prefix/obj/$f.o"
      cp "$zlib_src/contrib/minizip/$f.h" "$prefix/include/minizip/"
    done
    cp "$zlib_src/contrib/minizip/crypt.h" "$prefix/include/minizip/" 2>/dev/null || true
    rm -f "$prefix/lib/libminizip.a"
    "$triple-ar" rcs "$prefix/lib/libminizip.a" "$prefix"/obj/{ioapi,unzip,zip}.o
    rm -f "$prefix/lib/.posix"
    touch "$prefix/lib/.minizip-for-size"
  fi
  # cJSON: one C file, built for size; the program only parses. The linker
  # drops the functions the program never calls only when none is exported
  # (CJSON_HIDE_SYMBOLS, as the program includes the header) and no unwind
  # table refers to them all (no exception passes through this C code).
  # Its printer's sprintf and sscanf are the system C library's: MinGW's own
  # scanf (14 KiB) would come in with the reference alone and stay for its
  # unwind table, though nothing calls it. The parser keeps MinGW's strtod
  # (__USE_MINGW_STRTOX), correctly rounded, as before.
  if [ ! -f "$prefix/lib/libcjson.a" ] || [ ! -f "$prefix/lib/.cjson-system-stdio" ]; then
    echo "install: cJSON for $triple"
    mkdir -p "$prefix/include/cjson" "$prefix/lib" "$prefix/obj"
    "$triple-gcc-posix" -Os -ffunction-sections -fdata-sections -fno-asynchronous-unwind-tables \
      -DCJSON_HIDE_SYMBOLS -D__USE_MINGW_ANSI_STDIO=0 -D__USE_MINGW_STRTOX \
      -c "$cjson_src/cJSON.c" -o "$prefix/obj/cJSON.o"
    cp "$cjson_src/cJSON.h" "$prefix/include/cjson/"
    rm -f "$prefix/lib/libcjson.a"
    "$triple-ar" rcs "$prefix/lib/libcjson.a" "$prefix/obj/cJSON.o"
    rm -f "$prefix/lib/.cjson-hidden" "$prefix/lib/.cjson-for-size"
    touch "$prefix/lib/.cjson-system-stdio"
  fi
  # Left over from before cJSON replaced jsoncpp: nothing may link it by mistake.
  rm -rf "$prefix/include/json" "$prefix/lib/libjsoncpp.a" "$prefix/obj/jsoncpp.o"
done
echo "install: done"
