#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
set -euo pipefail
# A UTF-8 locale whatever the caller has (see Tools/wine/env.sh).
export LANG=C.UTF-8 LC_ALL=C.UTF-8
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${MZ_BUILD_DIR:-$here/build}"
bash "$here/Tools/install-deps.sh"
bash "$here/Tools/configure.sh" "$build"
cmake --build "$build"
bash "$here/Tools/test.sh" "$build"
