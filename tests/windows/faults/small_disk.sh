#!/usr/bin/env bash
# A disk that fills up, for the update download's fault test: a 64 KiB
# tmpfs mounted at <folder>, marked by the file ".small-disk". Where this
# machine does not allow mounting, nothing is marked and the test skips.
#   small_disk.sh start|stop <folder>
set -u
action="$1" folder="$2"
case "$action" in
  start)
    mkdir -p "$folder"
    if mountpoint -q "$folder" || mount -t tmpfs -o size=64k tmpfs "$folder" 2>/dev/null; then
      touch "$folder/.small-disk"
    fi
    ;;
  stop)
    mountpoint -q "$folder" && umount "$folder"
    rm -rf "$folder"
    ;;
esac
exit 0
