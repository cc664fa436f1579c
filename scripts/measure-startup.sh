#!/usr/bin/env bash
# Whole-process start-up cost under Wine: the time from starting the
# packaged sample Launcher.exe to its first visible window (the launcher
# pair), against a bare program of the same toolchain that loads the same
# system libraries and shows a layered window of the same size. Alternating
# runs in one warm prefix; prints the medians and the median ratio.
# Run after scripts/demo.sh.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-21}"
measure() {
  cd "$here/build/demo"
  "$here/scripts/wine.sh" "$here/build/x86_64/startup_probe.exe" "$runs" \
    "$here/build/demo/Launcher.exe" "$here/build/x86_64/bare_start.exe" 2>/dev/null
}
export -f measure
export here runs
"$here/scripts/with-display.sh" bash -c measure
