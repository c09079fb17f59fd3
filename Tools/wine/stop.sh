#!/usr/bin/env bash
# After a test run: end the persistent wineserver of this build tree and everything it runs.
MZ_BUILD="$(cd "$1" && pwd)"
. "$(dirname "$0")/env.sh"
"$MZ_WINESERVER" -k 2>/dev/null || true
# Every test program removes the files it wrote into the prefix's temp folders before it ends; what is
# there now and was not there when the run started was left behind by a test.
before="$MZ_BUILD/wine-temp-before.txt"
[ -f "$before" ] || exit 0
left="$(mz_list_wine_temp | LC_ALL=C comm -13 "$before" -)"
if [ -n "$left" ]; then
  echo "files the tests left in the Wine prefix's temp folders:"
  echo "$left" | head -n 50
  exit 1
fi
exit 0
