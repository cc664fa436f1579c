#!/usr/bin/env bash
# Runs a Windows test program under Wine for ctest. The output goes to a
# file first: a process the test started and left behind would otherwise
# keep ctest's pipe open (the Wine server holds the handles it inherited)
# and ctest would wait for it until its time-out. Whatever the test left
# running is ended afterwards, so the next test starts clean.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
output="$(mktemp)"
# The test's own deadline comes before ctest's (300 s, or the entry's
# TEST_TIMEOUT), so the output of a test that hangs still reaches the log.
timeout --kill-after=10 "${TEST_TIMEOUT:-280}" "$here/scripts/wine.sh" "$@" >"$output" 2>&1 </dev/null
status=$?
[ $status -eq 124 ] && echo "wine-test.sh: the test did not end within ${TEST_TIMEOUT:-280} s" >>"$output"
cat "$output"
rm -f "$output"
/usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
/usr/lib/wine/wineserver -w >/dev/null 2>&1 || true
exit $status
