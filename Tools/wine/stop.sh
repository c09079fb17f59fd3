#!/usr/bin/env bash
# After a test run: end the persistent wineserver of this build tree and everything it runs.
MZ_BUILD="$(cd "$1" && pwd)"
. "$(dirname "$0")/env.sh"
"$MZ_WINESERVER" -k 2>/dev/null || true
exit 0
