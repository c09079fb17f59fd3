#!/usr/bin/env bash
# Builds and runs the game-scene benchmark under Wine: bash Tests/Game/GameBench/run.sh [build-dir]
# Prints Update and Draw + present per frame of a busy game as shares of the 16.7 ms budget, and the draw
# as a ratio to a frame that only clears, measured in the same run. It runs in the build tree's Wine prefix:
# do not run the test suite of the same build tree meanwhile (its last step stops that prefix's Wine server).
set -euo pipefail
root="$(cd "$(dirname "$0")/../../.." && pwd)"
. "$root/Tools/bench-env.sh"
mz_run_bench GameBench "$root" "${1:-}"
