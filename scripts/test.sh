#!/usr/bin/env bash
# Every test: installs what is missing, builds, then runs the native unit
# tests and the Windows tests (under Wine, in Xvfb) in one ctest run.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/build.sh"
cd "$here/build"
# The console, with the whole output of each failed test, is also kept in
# build/ctest-output.log; every test's output is in
# build/Testing/Temporary/LastTest.log.
"$here/scripts/with-display.sh" ctest --output-on-failure --output-log "$here/build/ctest-output.log" \
  --timeout 600 "$@"
