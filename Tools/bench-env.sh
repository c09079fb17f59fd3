# Sourced by the run.sh of each benchmark program built into <build>/Tests (shader, sprite, game scene):
#   mz_run_bench <target> <repository-root> [build-dir]
# builds the target quietly and runs it under the build tree's Wine from the repository root, inside a
# fresh Xvfb display when there is no display.
mz_run_bench() {
  local target="$1" root="$2" build
  build="$(cd "${3:-$root/build}" && pwd)"
  # Quiet when the build succeeds; its output is shown when it fails.
  local log
  log="$(mktemp)"
  if ! cmake --build "$build" --target "$target" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "$target: build failed" >&2
    return 1
  fi
  rm -f "$log"
  cd "$root"
  if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$build/mzwine" "$build/Tests/$target.exe"
  fi
  exec "$build/mzwine" "$build/Tests/$target.exe"
}
