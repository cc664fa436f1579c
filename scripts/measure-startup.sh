#!/usr/bin/env bash
# Whole-process start-up cost under Wine: the packaged sample Launcher.exe
# (which ends right after its start-up work) against a bare program of the
# same toolchain, alternating runs in one warm prefix. Prints the medians
# and their ratio. Run after scripts/demo.sh.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-21}"
measure() {
  local launcher="$here/build/demo/Launcher.exe" bare="$here/build/x86_64/bare_start.exe"
  cd "$here/build/demo"
  "$here/scripts/wine.sh" "$launcher" >/dev/null 2>&1  # warm caches, make the shortcut
  "$here/scripts/wine.sh" "$bare" >/dev/null 2>&1
  : >/tmp/startup-launcher; : >/tmp/startup-bare
  for _ in $(seq "$runs"); do
    for which in launcher bare; do
      local exe="$launcher"; [ "$which" = bare ] && exe="$bare"
      local start end
      start=$(date +%s%N)
      "$here/scripts/wine.sh" "$exe" >/dev/null 2>&1
      end=$(date +%s%N)
      echo $(( (end - start) / 1000 )) >>"/tmp/startup-$which"
    done
  done
  python3 - <<'PY'
import statistics
l = [int(x) for x in open("/tmp/startup-launcher")]
b = [int(x) for x in open("/tmp/startup-bare")]
ml, mb = statistics.median(l), statistics.median(b)
print(f"launcher median {ml/1000:.1f} ms, bare median {mb/1000:.1f} ms, ratio {ml/mb:.3f} over {len(l)} runs each")
PY
}
export -f measure
export here runs
"$here/scripts/with-display.sh" bash -c measure
