#!/usr/bin/env bash
# Compares the pictures of two runs of the road, picture by picture:
#   scripts/compare-pictures.sh <folder> <other folder>
# e.g. build/demo32 (the i686 build, scripts/vm32.sh road) against
# build/x86_64/road-test (the x86_64 build, ctest windows.road). Prints for
# each picture of the first folder how many pixels differ and where (the
# box around them). Exits 1 when a picture is missing from the other folder
# or differs in size, 0 otherwise (differing pixels are reported, not judged).
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: scripts/compare-pictures.sh <folder> <other folder>" >&2; exit 2; }
a="$1" b="$2" result=0 count=0
for picture in "$a"/*.png; do
  [ -e "$picture" ] || break
  name="$(basename "$picture")"
  case "$name" in *-difference.png) continue ;; esac
  count=$((count + 1))
  if [ ! -f "$b/$name" ]; then
    echo "$name: missing from $b"; result=1; continue
  fi
  if [ "$(identify -format %wx%h "$picture")" != "$(identify -format %wx%h "$b/$name")" ]; then
    echo "$name: of another size"; result=1; continue
  fi
  differing="$(compare -metric AE "$picture" "$b/$name" null: 2>&1 || true)"
  if [ "$differing" = 0 ]; then
    echo "$name: the same, pixel for pixel"
  else
    # The box around the differing pixels: their mask, trimmed.
    box="$(compare "$picture" "$b/$name" -compose src -highlight-color white -lowlight-color black png:- 2>/dev/null \
      | convert - -trim -format '%wx%h at %X%Y' info:- 2>/dev/null || true)"
    echo "$name: $differing pixels differ ($box)"
  fi
done
[ $count -gt 0 ] || { echo "no pictures in $a"; result=1; }
exit $result
