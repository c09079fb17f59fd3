#!/usr/bin/env bash
# Configures a cross build of the game and its tests: Tools/configure.sh <build-dir> [extra cmake args]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
shift || true
cmake -S "$here" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/MinGW.cmake" \
  -DCMAKE_BUILD_TYPE=Release "$@"
