#!/usr/bin/env bash
# Builds and runs the sprite benchmark under Wine: bash Tests/System/Shader/SpriteBench/run.sh [build-dir]
# Prints the time per frame of a screen of 200 sprites and of a full-screen pass-through quad, and their ratio.
set -euo pipefail
root="$(cd "$(dirname "$0")/../../../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
cmake --build "$build" --target SpriteBench >/dev/null
cd "$root"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$build/mzwine" "$build/Tests/SpriteBench.exe"
fi
exec "$build/mzwine" "$build/Tests/SpriteBench.exe"
