#!/usr/bin/env bash
# A folder the program cannot write into, for the hand-over's fault test:
# <folder>/writable bind-mounted read-only at <folder>/read-only (the same
# files, seen through a view that refuses every write), marked by the file
# ".read-only-view". Where this machine does not allow mounting, the folder
# holds ".cannot-mount" with mount's own words instead, and the test skips
# saying them.
#   read_only_folder.sh start|stop <folder>
set -u
action="$1" folder="$2"
case "$action" in
  start)
    mkdir -p "$folder/writable" "$folder/read-only"
    rm -f "$folder/.cannot-mount"
    if mountpoint -q "$folder/read-only" ||
       { why="$(mount --bind "$folder/writable" "$folder/read-only" 2>&1)" &&
         why="$(mount -o remount,ro,bind "$folder/read-only" 2>&1)"; }; then
      touch "$folder/.read-only-view"
    else
      mountpoint -q "$folder/read-only" && umount "$folder/read-only"
      echo "mount --bind: ${why:-failed}" >"$folder/.cannot-mount"
    fi
    ;;
  stop)
    mountpoint -q "$folder/read-only" && umount "$folder/read-only"
    rm -rf "$folder"
    ;;
esac
exit 0
