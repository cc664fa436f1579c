#!/usr/bin/env bash
# The shipped executable: the expected PE flavour, a GUI program, stripped
# (so an appended archive starts right behind the image), a DPI-aware
# manifest, and no import beyond the system's own DLLs.
#   check_executable.sh <exe> <objdump file format>
set -euo pipefail
exe="$1"; format="$2"
fail() { echo "FAIL: $exe: $*"; exit 1; }

objdump -f "$exe" | grep -q "file format $format" || fail "not $format"
headers="$(objdump -p "$exe")"
grep -q "Subsystem.*(Windows GUI)" <<<"$headers" || fail "not a GUI program"
objdump -t "$exe" | grep -q "no symbols" || fail "carries a symbol table"
grep -aq "dpiAware" "$exe" || fail "no DPI-aware manifest"

system='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comctl32|gdiplus|ws2_32|msvcrt|shlwapi|wininet|wintrust)\.dll$'
while read -r dll; do
  grep -qiE "$system" <<<"$dll" || fail "imports $dll"
done < <(sed -n 's/^\s*DLL Name: //p' <<<"$headers")
echo "ok: $exe ($(stat -c %s "$exe") bytes)"
