#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
set -euo pipefail
. "$(dirname "$0")/common-env.sh"
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${MZ_BUILD_DIR:-$here/build}"
bash "$here/Tools/install-deps.sh"
bash "$here/Tools/configure.sh" "$build"
cmake --build "$build"
bash "$here/Tools/test.sh" "$build"
