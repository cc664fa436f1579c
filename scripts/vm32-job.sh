#!/usr/bin/env bash
# Runs inside the guest of scripts/vm32.sh, as its first process's job:
#   prefix   make the win32 Wine prefix (kept in the guest's disk)
#   road     the i686 build along the demo's road (demo/drive_road.sh) with
#            the packages made outside (the results folder's road/)
#   script   the results folder's job.sh, with a display and the prefix
# The worktree is /src (read-only), the results folder /out.
set -uo pipefail
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
export HOME=/root LANG=C.UTF-8
# 32-bit Wine only: its loader, a win32 prefix in the guest's own disk.
export WINEARCH=win32 WINEPREFIX=/root/prefix32 CLIENT_WINE_LOADER=/usr/lib/wine/wine
src=/src out=/out
stage_start=$(date +%s.%N)
stage() { # what just ended
  local now
  now=$(date +%s.%N)
  awk -v what="$1" -v a="$stage_start" -v b="$now" 'BEGIN { printf "vm32 guest: %s %.1f s\n", what, b - a }'
  stage_start=$now
}
echo "vm32 guest: $(uname -r), $(nproc) processors, $(awk '/MemTotal/ { print int($2 / 1024) }' /proc/meminfo) MiB;" \
  "the job starts $(cut -d' ' -f1 /proc/uptime) s after the kernel"
case "${1:-}" in
  prefix)
    # The prefix is made by its first program, which tells the processor
    # Windows programs see: x86, and no 64-bit one behind it (WOW64).
    answer=$("$src/scripts/with-display.sh" "$src/scripts/wine.sh" cmd /c \
      "ver & echo processor=%PROCESSOR_ARCHITECTURE% behind=%PROCESSOR_ARCHITEW6432%" </dev/null 2>/dev/null | tr -d '\r')
    echo "$answer" | grep .
    stage "the win32 prefix, made"
    du -sm "$WINEPREFIX" | awk '{ print "vm32 guest: the prefix holds " $1 " MB" }'
    echo "$answer" | grep -qx 'processor=x86 behind=%PROCESSOR_ARCHITEW6432%' \
      || { echo "vm32 guest: FAILED: the prefix is not 32-bit Windows without WOW64"; exit 1; }
    ;;
  road)
    # The road works in the guest's disk (the self-update replaces the
    # program), then its pictures and logs go out.
    work=/root/demo32
    rm -rf "$work"
    cp -r "$out/road" "$work"
    build="$src/$(cat "$work/build-folder")"
    "$src/scripts/with-display.sh" true </dev/null >/dev/null 2>&1
    stage "Xvfb and the warm prefix, up"
    "$src/scripts/with-display.sh" "$src/demo/drive_road.sh" "$build" "$work" 18080 </dev/null 2>&1 \
      | tee "$out/road.log"
    status=${PIPESTATUS[0]}
    stage "the road"
    # Every picture the road saved comes out, or the job fails.
    cp "$work"/*.png "$work/platform.log" "$out/" || status=1
    saved=$(sed -n 's/^  picture \([^:]*\.png\):.*/\1/p' "$out/road.log")
    [ -n "$saved" ] || { echo "vm32 guest: the road saved no picture"; status=1; }
    for picture in $saved; do
      cmp -s "$work/$picture" "$out/$picture" || { echo "vm32 guest: $picture did not come out"; status=1; }
    done
    exit "$status"
    ;;
  script)
    # A job handed in as a file: the results folder's job.sh.
    "$src/scripts/with-display.sh" bash "$out/job.sh" </dev/null 2>&1
    ;;
  *)
    echo "vm32 guest: no such job: ${1:-}"
    exit 2
    ;;
esac
