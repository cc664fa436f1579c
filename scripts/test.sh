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
status=0
"$here/scripts/with-display.sh" ctest --output-on-failure --output-log "$here/build/ctest-output.log" \
  --timeout 600 "$@" || status=$?
# ctest shows no output of a skipped test: the reasons, from the log.
grep -h '^vm32: SKIPPED:' "$here/build/Testing/Temporary/LastTest.log" 2>/dev/null || true
exit $status
