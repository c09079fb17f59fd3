#!/usr/bin/env bash
# Runs every benchmark program of a built tree (Tools/Bench/*.cpp, built into <build>/Bench/):
# Tools/bench.sh [build-dir]. Each prints its figures as ratios measured in the same run.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
cmake --build "$build" --target mz_benchmarks
for exe in "$build"/Bench/*.exe; do
  echo "== $(basename "$exe" .exe)"
  "$build/mzwine" "$exe"
done
