#!/usr/bin/env bash
# Builds and runs every benchmark program of a build tree: Tools/bench.sh [build-dir]
#   Tools/Bench/*.cpp (built into <build>/Bench/): DDS read, mip chain, Radiance read, each against memcpy;
#   SpriteBench, ShaderBench (Tests/System/Shader/): sprites and the standard pixel program against a
#   pass-through one; GameBench (Tests/Game/GameBench): the title, an early and a busy game frame against a
#   clear-only frame and the 16.7 ms budget.
# Every figure is a ratio measured in the same run; one line is printed per ratio, and each program's whole
# output goes to <build>/bench/<program>.txt. The Direct3D programs need an X display: without one the run
# goes inside a virtual screen. The game-scene benchmark runs in the build tree's Wine prefix: do not run
# the test suite of the same build tree meanwhile (its last step stops that prefix's Wine server).
set -euo pipefail
. "$(dirname "$0")/common-env.sh"
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$build"
fi
cmake --build "$build" --target mz_benchmarks >/dev/null
mkdir -p "$build/bench"
cd "$here"   # the game-scene benchmark reads Data/ relative to the working directory
status=0
for exe in "$build"/Bench/*.exe "$build"/Tests/SpriteBench.exe "$build"/Tests/ShaderBench.exe "$build"/Tests/GameBench.exe; do
  [ -f "$exe" ] || continue
  name="$(basename "$exe" .exe)"
  echo "== $name ($(uptime | sed 's/.*load average: /load /'))"
  if ! "$build/mzwine" "$exe" >"$build/bench/$name.txt" 2>&1; then
    echo "$name failed; its output: $build/bench/$name.txt"
    status=1
  fi
  grep -i 'ratio\|budget' "$build/bench/$name.txt" | sed 's/^ *//' || true
done
exit $status
