#!/usr/bin/env bash
# Whole-process start-up under Wine, the program against a yardstick of the
# same toolchain that loads the same system libraries, in alternating runs
# in one warm prefix; prints the medians and the median ratio of each mark:
#   - the launcher, start to its first window (its picture), against a bare
#     layered window of the same size (tests/app/bare_start_win.cpp);
#   - the launcher, start to the login page's request reaching the page
#     server, and the game window, start to its first window and to the game
#     page's request, each against a work-area window that hosts the
#     WebBrowser control and navigates it to the same address
#     (tests/app/browser_start_win.cpp);
#   - the game window, start to its first window, against a platform whose
#     account interface takes connections and never answers, against the
#     same window against the page server that answers at once (the window
#     must not wait for the platform: the ratio is 1).
# The sample deployment is packaged for the page server's port
# (tests/benchmarks/page_server.py on a free loopback port), which answers
# the account lookups and the update check at once.
# Run after the programs are built (scripts/bench.sh builds them).
#   scripts/measure-startup.sh [runs]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-21}"
source "$here/tests/benchmarks/page_setup.sh"
start_page_server
bench="$here/build/bench"
package_sample launcher "$bench/launcher"
package_sample game "$bench/game"

# The platform that never answers: a loopback port that takes connections
# into its backlog and reads nothing. The sample's game package, pointed at it.
exec {silent_out}< <(exec python3 -c '
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(64)
print("listening", s.getsockname()[1], flush=True)
while True:
    time.sleep(3600)
')
silent_server=$!
trap 'kill $page_server $silent_server 2>/dev/null || true' EXIT
read -r -u "$silent_out" _ silent_port
rm -rf "$bench/game-silent"
cp -r "$bench/game" "$bench/game-silent"
sed -i "s|^urlplatform=.*|urlplatform=http://127.0.0.1:$silent_port/api/user?sid=\r|" "$bench/game-silent/deployment/config/cg.txt"
"$here/build/native/tools/pack/pack" "$here/build/x86_64/Launcher.exe" "$bench/game-silent/deployment" \
  "$bench/game-silent/Launcher.exe" >"$bench/game-silent/pack.log" 2>&1 || { cat "$bench/game-silent/pack.log" >&2; exit 1; }

measure() {
  set -euo pipefail
  bin="$here/build/x86_64"
  probe() { "$here/scripts/wine.sh" "$bin/startup_probe.exe" "$@" 2>/dev/null; }
  # The request that counts: a GET of the path of the page opened first.
  page_path() { sed 's|^http://[^/]*||; s|?.*||' page; }
  # Each program runs from its own folder, as from its desktop shortcut.
  cd "$bench/launcher"
  echo "launcher, start to its first window, against a bare layered window:"
  probe --window layered "$runs" "$PWD/Launcher.exe" "$bin/bare_start.exe"
  echo "launcher, start to the login page's request reaching the server, against the browser yardstick:"
  probe --window none --request "$page_port" "$(page_path)" "$runs" "$PWD/Launcher.exe" "$bin/browser_start.exe" "" "$(cat page)"
  cd "$bench/game"
  echo "game window, start to its first window and to the game page's request, against the browser yardstick:"
  probe --window any --request "$page_port" "$(page_path)" "$runs" "$PWD/Launcher.exe" "$bin/browser_start.exe" "" "$(cat page)"
  echo "game window, start to its first window, against a platform that never answers, against one that answers:"
  probe --window any "$runs" "$bench/game-silent/Launcher.exe" "$PWD/Launcher.exe"
}
export -f measure
export here runs bench
"$here/scripts/with-display.sh" bash -c measure
