#!/usr/bin/env bash
# Builds the portable code and tools natively (with sanitizers, for the
# tests), and the program for Windows twice: i686 (the release build) and
# x86_64 (the build that runs under Wine here, with its tests).
#   scripts/build.sh          everything: the tests, their programs and the benchmarks
#   scripts/build.sh --demo   only what the demo and a deployer use: Launcher.exe
#                             of both builds, the native pack, pack.exe (i686) and
#                             the demo's road (x86_64)
# Both are safe to run again; the second builds what is missing or changed.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
mode=all
case "${1:-}" in
  "") ;;
  --demo) mode=demo ;;
  *) echo "usage: scripts/build.sh [--demo]" >&2; exit 2 ;;
esac
if [ "$mode" = demo ]; then "$here/scripts/install.sh" --demo-build; else "$here/scripts/install.sh"; fi

# Targets per build folder: all of them, or the demo's.
targets() { # build folder
  [ "$mode" = all ] && return
  case "$1" in
    native) echo "--target pack" ;;
    i686) echo "--target Launcher pack" ;;
    x86_64) echo "--target Launcher road" ;;
  esac
}

jobs="$(nproc)"
build_native() {
  cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer" >/dev/null
  # shellcheck disable=SC2046 # the targets are words
  cmake --build build/native -j "$jobs" $(targets native)
}
build_windows() { # i686 or x86_64
  cmake -S . -B "build/$1" -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-$1.cmake" \
    -DPACK_TOOL="$here/build/native/tools/pack/pack" >/dev/null
  # shellcheck disable=SC2046
  cmake --build "build/$1" -j "$jobs" $(targets "$1")
}
# Builds run side by side, each line marked with its build: one build alone
# leaves a core idle through its serial steps (configuring, a library's
# precompiled header, the links). Fails when any of them fails.
side_by_side() { # build folder names
  local name pid pids=() failed=0
  for name in "$@"; do
    if [ "$name" = native ]; then build_native; else build_windows "$name"; fi 2>&1 \
      | sed -u "s/^/[$name] /" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  return $failed
}
if [ "$mode" = demo ]; then
  # The demo's builds are independent: the native pack is needed only to
  # run the road, and by the Windows tests' packages.
  side_by_side native i686 x86_64
else
  build_native
  side_by_side i686 x86_64
fi
# The portable core, its tests and the fuzz replays again as 32-bit programs
# (the release build's word size), run through qemu-user: only for the tests.
if [ "${mode:-all}" = all ]; then
  cmake -S . -B build/native32 -DCMAKE_TOOLCHAIN_FILE=cmake/native32.cmake -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build build/native32 -j "$jobs"
fi

# One ctest run covers the native and the Windows tests.
cat > build/CTestTestfile.cmake <<'CTEST'
subdirs("native")
subdirs("i686")
subdirs("x86_64")
subdirs("native32")
CTEST
# A failed test's whole output stays in ctest's log and on the console
# (ctest would cut it at 300 KiB, a passing one at 1 KiB).
cat > build/CTestCustom.cmake <<'CTEST'
set(CTEST_CUSTOM_MAXIMUM_FAILED_TEST_OUTPUT_SIZE 4194304)
set(CTEST_CUSTOM_MAXIMUM_PASSED_TEST_OUTPUT_SIZE 65536)
CTEST
echo "build: Launcher.exe in build/i686 (32-bit release) and build/x86_64 (runs under Wine)"
