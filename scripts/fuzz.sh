#!/usr/bin/env bash
# Runs the fuzzing harnesses (tests/fuzz) with clang's libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer, each for a bounded number
# of executions and time. Not part of scripts/test.sh: the ordinary tests
# replay the seed corpora and the findings instead.
#   scripts/fuzz.sh [executions] [seconds per harness] [harness ...]
# Working corpora grow in build/fuzz/corpus/<harness>; a crashing input is
# written to build/fuzz/findings/<harness>: copy it to tests/fuzz/findings/
# with the fix. Each build and each run takes the machine's build lock.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-10000000}"
seconds="${2:-1800}"
shift $(( $# < 2 ? $# : 2 ))
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=(archive settings account_reply version script_arguments js_call host png)

# Only this script needs clang's fuzzer runtime.
need=()
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f '${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

build="$here/build/fuzz"
lock=/tmp/build.lock
flags="-g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCLIENT_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
flock "$lock" cmake --build "$build" -j2 --target "${harnesses[@]/%/_fuzzer}" >/dev/null

# The archive harness starts from the test fixtures too.
fixtures="$here/build/native/tests/fixtures"
printf '%-18s %14s %10s %s\n' harness executions seconds result
for h in "${harnesses[@]}"; do
  corpus="$build/corpus/$h"
  findings="$build/findings/$h"
  mkdir -p "$corpus" "$findings" "$build/logs"
  seeds=("$here/tests/fuzz/corpus/$h")
  [ -d "$here/tests/fuzz/findings/$h" ] && seeds+=("$here/tests/fuzz/findings/$h")
  if [ "$h" = archive ] && [ -d "$fixtures" ]; then
    mkdir -p "$build/seeds/archive"
    find "$fixtures" -maxdepth 1 -type f \( -name '*.zip' -o -name '*.exe' \) -exec cp -u {} "$build/seeds/archive/" \;
    seeds+=("$build/seeds/archive")
  fi
  log="$build/logs/$h.log"
  # The packaged executables among the archive seeds are larger than 64 KiB.
  max_len=65536
  [ "$h" = archive ] && max_len=131072
  start=$(date +%s)
  set +e
  ASAN_OPTIONS=max_allocation_size_mb=1024:detect_leaks=1 \
    flock "$lock" "$build/tests/fuzz/${h}_fuzzer" -runs="$runs" -max_total_time="$seconds" \
      -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 -max_len="$max_len" -print_final_stats=1 \
      -artifact_prefix="$findings/" "$corpus" "${seeds[@]}" >"$log" 2>&1
  status=$?
  set -e
  executed=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  result=clean
  [ $status -ne 0 ] && result="FAULT (exit $status, see $log and $findings)"
  printf '%-18s %14s %10s %s\n' "$h" "${executed:-?}" "$(( $(date +%s) - start ))" "$result"
done
