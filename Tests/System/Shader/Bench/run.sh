#!/usr/bin/env bash
# Builds and runs the shader benchmark under Wine: bash Tests/System/Shader/Bench/run.sh [build-dir]
# Prints the time per frame of the standard and a pass-through pixel program at 1280x720 and their ratio.
set -euo pipefail
root="$(cd "$(dirname "$0")/../../../.." && pwd)"
. "$root/Tools/bench-env.sh"
mz_run_bench ShaderBench "$root" "${1:-}"
