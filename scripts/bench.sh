#!/usr/bin/env bash
# Benchmarks: the portable start-up work on the sample package against
# minizip alone (native, optimised build), then under Wine the whole-process
# start-up of the launcher and of the game window, the game window's idle
# processor time and private bytes, each against a bare program of the same
# toolchain, its processor time while the GM button flashes, GDI+ decoding
# of the sample's pictures, and the sizes.
#   scripts/bench.sh [start-up runs] [idle seconds]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/demo.sh" >/dev/null
cmake -S "$here" -B "$here/build/native-release" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$here/build/native-release" -j "$(nproc)" --target startup_benchmark >/dev/null
(cd "$here/build/native" && ctest -R native.fixtures >/dev/null)
TEST_FIXTURES="$here/build/native/tests/fixtures" "$here/build/native-release/tests/startup_benchmark"
"$here/scripts/measure-startup.sh" "${1:-21}"
"$here/scripts/measure-costs.sh" "${1:-11}" "${2:-60}"
ls -l "$here/build/i686/Launcher.exe" "$here/build/x86_64/Launcher.exe"
