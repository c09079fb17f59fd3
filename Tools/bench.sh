#!/usr/bin/env bash
# Builds and runs every benchmark program of a build tree: Tools/bench.sh [build-dir]
#   Tools/Bench/*.cpp (built into <build>/Bench/): DDS read, mip chain, Radiance read, each against memcpy;
#   SpriteBench, ShaderBench (Tests/System/Shader/): sprites and the standard pixel program against a
#   pass-through one; GameBench (Tests/Game/GameBench): the title, an early and a busy game frame against a
#   clear-only frame and the 16.7 ms budget.
# Every figure is a ratio measured in the same run; one line is printed per ratio, and each program's whole
# output goes to <build>/bench/<program>.txt (its build output to <program>.build.txt). A program that is
# missing, fails to build, fails to run or prints no ratio makes the command fail, and the last lines name
# it. The Direct3D programs need an X display: without one the run goes inside a virtual screen. The
# game-scene benchmark runs in the build tree's Wine prefix: do not run the test suite of the same build
# tree meanwhile (its last step stops that prefix's Wine server).
set -euo pipefail
. "$(dirname "$0")/common-env.sh"
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$build"
fi
mkdir -p "$build/bench"

# Every program, as <target>:<exe path in the build tree>: one per source of Tools/Bench, then the three
# Direct3D ones.
programs=()
for src in "$here"/Tools/Bench/*.cpp; do
  name="$(basename "$src" .cpp)"
  programs+=("$name:Bench/$name.exe")
done
programs+=(SpriteBench:Tests/SpriteBench.exe ShaderBench:Tests/ShaderBench.exe GameBench:Tests/GameBench.exe)

cd "$here"   # the game-scene benchmark reads Data/ relative to the working directory
failed=()
for entry in "${programs[@]}"; do
  name="${entry%%:*}"
  exe="$build/${entry#*:}"
  echo "== $name ($(uptime | sed 's/.*load average: /load /'))"
  # Each program is built on its own, so a missing target or a compile error names the program; the
  # build's output is kept beside the program's.
  if ! cmake --build "$build" --target "$name" >"$build/bench/$name.build.txt" 2>&1; then
    tail -n 20 "$build/bench/$name.build.txt"
    echo "$name: build failed; its output: $build/bench/$name.build.txt"
    failed+=("$name (build)")
    continue
  fi
  if [ ! -f "$exe" ]; then
    echo "$name: no program at $exe after its build"
    failed+=("$name (missing)")
    continue
  fi
  if ! "$build/mzwine" "$exe" >"$build/bench/$name.txt" 2>&1; then
    tail -n 20 "$build/bench/$name.txt"
    echo "$name: run failed; its output: $build/bench/$name.txt"
    failed+=("$name (run)")
    continue
  fi
  if ! grep -i 'ratio\|budget' "$build/bench/$name.txt" | sed 's/^ *//'; then
    echo "$name: printed no ratio; its output: $build/bench/$name.txt"
    failed+=("$name (no ratio)")
  fi
done

if [ "${#failed[@]}" -ne 0 ]; then
  echo "benchmarks that failed: ${failed[*]}"
  exit 1
fi
echo "all ${#programs[@]} benchmark programs ran"
