#!/usr/bin/env bash
# Every test: installs what is missing, builds, then runs the native unit
# tests and the Windows tests (under Wine, in Xvfb) in one ctest run.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/build.sh"
cd "$here/build"
"$here/scripts/with-display.sh" ctest --output-on-failure --timeout 600 "$@"
