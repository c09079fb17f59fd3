#!/usr/bin/env bash
# Before a test run: make the prefix and keep one wineserver alive, so each test exe starts warm.
# Everything started here has its standard streams detached, or ctest would wait on the pipes.
set -euo pipefail
MZ_BUILD="$(cd "$1" && pwd)"
here="$(dirname "$0")"
. "$here/env.sh"
"$here/setup-prefix.sh" "$MZ_BUILD"
# The server puts itself in the background once it is ready to take connections, so the call
# returns then; wineboot below connects to it (no waiting on the clock). A server of this prefix
# that is still running makes the call fail, and is used as it is.
setsid "$MZ_WINESERVER" -p </dev/null >/dev/null 2>&1 || true
"$MZ_WINE" wineboot </dev/null >/dev/null 2>&1 || true
# What the prefix's temp folders hold before the tests: the last step of the run reports anything the
# tests left there.
mz_list_wine_temp >"$MZ_BUILD/wine-temp-before.txt"
echo "wine ready: $WINEPREFIX (DISPLAY=${DISPLAY:-none})"
