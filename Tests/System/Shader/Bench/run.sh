#!/usr/bin/env bash
# Builds and runs the shader benchmark under Wine: bash Tests/System/Shader/Bench/run.sh [build-dir]
# Prints the time per frame of the standard and a pass-through pixel program at 1280x720 and their ratio.
set -euo pipefail
root="$(cd "$(dirname "$0")/../../../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
cmake --build "$build" --target ShaderBench >/dev/null
cd "$root"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$build/mzwine" "$build/Tests/ShaderBench.exe"
fi
exec "$build/mzwine" "$build/Tests/ShaderBench.exe"
