#!/usr/bin/env bash
# Builds and runs the sprite benchmark under Wine: bash Tests/System/Shader/SpriteBench/run.sh [build-dir]
# Prints the time per frame of a screen of 200 sprites and of a full-screen pass-through quad, and their ratio.
set -euo pipefail
root="$(cd "$(dirname "$0")/../../../.." && pwd)"
. "$root/Tools/bench-env.sh"
mz_run_bench SpriteBench "$root" "${1:-}"
