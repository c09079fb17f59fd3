#!/usr/bin/env bash
# Runs the test suite of a configured and built tree: Tools/test.sh <build-dir> [ctest args]
# Direct3D under Wine needs an X display: without one the whole run goes inside one Xvfb.
set -euo pipefail
. "$(dirname "$0")/common-env.sh"
build="$(cd "${1:?build dir}" && pwd)"
shift
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$build" "$@"
fi
jobs="${MZ_TEST_JOBS:-$(nproc)}"
[ "$jobs" -gt 4 ] && jobs=4
ctest --test-dir "$build" --output-on-failure --timeout 900 -j "$jobs" "$@"
