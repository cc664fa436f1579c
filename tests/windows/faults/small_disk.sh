#!/usr/bin/env bash
# A disk that fills up, for the update download's fault test: a 64 KiB
# tmpfs mounted at <folder>, marked by the file ".small-disk". Where this
# machine does not allow mounting, the folder holds ".cannot-mount" with
# mount's own words instead, and the test skips saying them.
#   small_disk.sh start|stop <folder>
set -u
action="$1" folder="$2"
case "$action" in
  start)
    mkdir -p "$folder"
    rm -f "$folder/.cannot-mount"
    if mountpoint -q "$folder" || why="$(mount -t tmpfs -o size=64k tmpfs "$folder" 2>&1)"; then
      touch "$folder/.small-disk"
    else
      echo "mount -t tmpfs: ${why:-failed}" >"$folder/.cannot-mount"
    fi
    ;;
  stop)
    mountpoint -q "$folder" && umount "$folder"
    rm -rf "$folder"
    ;;
esac
exit 0
