#!/usr/bin/env bash
# Installs what is missing, builds the game and plays it. With a display the game window opens for
# the player; without one it runs on a virtual screen and leaves a screenshot (path printed at the end).
set -euo pipefail
. "$(dirname "$0")/common-env.sh"
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${MZ_BUILD_DIR:-$here/build}"
bash "$here/Tools/install-deps.sh"
bash "$here/Tools/configure.sh" "$build"
cmake --build "$build" --target PumpkinPatrol
if [ -n "${DISPLAY:-}" ]; then
  MZ_BUILD="$build"; . "$here/Tools/wine/env.sh"
  "$here/Tools/wine/setup-prefix.sh" "$build"
  cd "$here"
  # Without a sound card, Wine is given an ALSA null device so the game's mixer still runs.
  grep -qs '^ *[0-9]' /proc/asound/cards || export MZ_AUDIO_NULL=1
  exec "$build/mzwine" "$build/PumpkinPatrol.exe"
fi
exec bash "$here/Tools/play-headless.sh" "$build" "$build/screenshot.png"
