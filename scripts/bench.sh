#!/usr/bin/env bash
# Benchmarks: the portable start-up work on the sample package (native,
# optimised build), then the whole-process start-up cost under Wine.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/demo.sh" >/dev/null
cmake -S "$here" -B "$here/build/native-release" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$here/build/native-release" -j "$(nproc)" --target startup_benchmark >/dev/null
(cd "$here/build/native" && ctest -R native.fixtures >/dev/null)
TEST_FIXTURES="$here/build/native/tests/fixtures" "$here/build/native-release/tests/startup_benchmark"
"$here/scripts/measure-startup.sh" "${1:-21}"
ls -l "$here/build/i686/Launcher.exe" "$here/build/x86_64/Launcher.exe"
