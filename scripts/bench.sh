#!/usr/bin/env bash
# Every figure of docs/PERFORMANCE.md's summary in one run, from a fresh
# clone: builds only what the figures need, then
#   - the portable loading of the sample package against minizip alone
#     (native, optimised build);
#   - the sizes of the stripped Launcher.exe, i686 and x86_64;
#   - under Wine: start-up of the launcher and of the game window to their
#     first window and to their page's request (scripts/measure-startup.sh),
#     and their idle processor time, private bytes, the GM button's
#     flashing and picture decoding (scripts/measure-costs.sh).
# Prints the commit it measured first and last.
#   scripts/bench.sh [start-up runs] [idle seconds]
#   scripts/bench.sh --build-only   the install and build steps alone (so the
#                                   build can run while the machine is busy,
#                                   and the measuring later, on a quiet one)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_only=no
if [ "${1:-}" = --build-only ]; then build_only=yes; shift; fi
runs="${1:-21}"
idle="${2:-60}"
cd "$here"

commit="$(git rev-parse --short HEAD 2>/dev/null || echo "unknown (no git)")"
if [ -n "$(git status --porcelain --untracked-files=no 2>/dev/null)" ]; then
  commit="$commit with uncommitted changes"
fi
echo "bench: commit $commit"

"$here/scripts/install.sh"
jobs="$(nproc)"
quiet() { "$@" >/dev/null; }
# The same configurations as scripts/build.sh, so the two share their builds.
quiet cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer"
quiet cmake --build build/native -j "$jobs" --target pack
quiet cmake -S . -B build/native-release -DCMAKE_BUILD_TYPE=Release
quiet cmake --build build/native-release -j "$jobs" --target startup_benchmark
for arch in i686 x86_64; do
  quiet cmake -S . -B "build/$arch" -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-$arch.cmake" \
    -DPACK_TOOL="$here/build/native/tools/pack/pack"
done
quiet cmake --build build/i686 -j "$jobs" --target Launcher
quiet cmake --build build/x86_64 -j "$jobs" --target Launcher bare_start browser_start startup_probe idle_probe \
  flash_probe picture_decode_benchmark title_rewrite_benchmark
if [ "$build_only" = yes ]; then
  echo "bench: built for commit $commit"
  exit 0
fi

echo
echo "== Loading the package (native, optimised build)"
fixtures="$here/build/native-release/bench-fixtures"
quiet bash "$here/tests/fixtures/make_fixtures.sh" "$fixtures" "$here"
# Nine repetitions; the median row is the figure the document gives.
TEST_FIXTURES="$fixtures" "$here/build/native-release/tests/startup_benchmark" \
  --benchmark_repetitions=9 --benchmark_report_aggregates_only=true

echo
echo "== Size of the stripped program"
ls -l build/i686/Launcher.exe build/x86_64/Launcher.exe

if [ ! -x /usr/lib/wine/wine64 ]; then
  echo
  echo "bench: no 64-bit Wine here (/usr/lib/wine/wine64): the start-up, idle, memory, flashing and decoding rows"
  echo "bench: cannot be measured on this machine"
  exit 1
fi
echo
echo "== Start-up under Wine, $runs alternating runs"
"$here/scripts/measure-startup.sh" "$runs"
echo
echo "== Costs once open, under Wine"
"$here/scripts/measure-costs.sh" "$idle"
echo
echo "bench: commit $commit"
