# Sourced by scripts/measure-startup.sh and scripts/measure-costs.sh: the
# page server on a loopback port of its own and the sample packaged for
# that port. Needs `here` (the repository) and the built program.
#   start_page_server          sets page_port; the server ends with the script
#   package_sample <kind> <folder>
#                              <folder>/Launcher.exe: the sample for the
#                              server's port, kind "launcher" or "game";
#                              <folder>/page: the address it opens first

start_page_server() {
  mkdir -p "$here/build/bench"
  exec {page_server_out}< <(exec python3 "$here/tests/benchmarks/page_server.py" 2>"$here/build/bench/page-server.log")
  page_server=$!
  trap 'kill $page_server 2>/dev/null || true' EXIT
  local word
  read -r -u "$page_server_out" word page_port || true
  if [ "${word:-}" != listening ] || [ -z "${page_port:-}" ]; then
    echo "the page server did not start (build/bench/page-server.log)" >&2
    return 1
  fi
  export page_port
}

package_sample() {
  local kind="$1" folder="$2"
  rm -rf "$folder"
  mkdir -p "$folder"
  python3 "$here/demo/make_skins.py" "$here/demo/deployment" "$folder/deployment" >/dev/null
  python3 "$here/tests/benchmarks/bench_package.py" "$kind" "$page_port" "$folder/deployment" >"$folder/page"
  "$here/build/native/tools/pack/pack" "$here/build/x86_64/Launcher.exe" "$folder/deployment" \
    "$folder/Launcher.exe" >"$folder/pack.log" 2>&1 || { cat "$folder/pack.log" >&2; return 1; }
}
