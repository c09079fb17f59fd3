#!/usr/bin/env bash
# Plays the built game on a virtual screen: answers the full-screen question with No, waits for the
# game's first frame and then for the title screen, saves a screenshot, closes the game with Escape
# and prints the screenshot's path.
#   Tools/play-headless.sh <build-dir> <screenshot.png> [--check]
# The screenshot is taken once the title screen shows (its picture in place); --check also requires
# exit code 0 after Escape.
# Every wait is for an event (a window, a painted frame, the end of the program) with a generous
# limit, MZ_PLAY_LIMIT seconds each (default 180): start-up takes seconds on a busy machine.
set -uo pipefail
. "$(dirname "$0")/common-env.sh"
build="$(cd "${1:?build dir}" && pwd)"
shot="${2:?screenshot path}"
check="${3:-}"
here="$(cd "$(dirname "$0")/.." && pwd)"
if [ -z "${DISPLAY:-}" ]; then
  MZ_PLAY_OWN_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$build" "$shot" $check
fi
# The screenshot path as given from the caller's folder (the game runs from the repository root).
case "$shot" in /*) ;; *) shot="$PWD/$shot" ;; esac
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail_log=play
fail_shot="${shot%.png}-failure.png"
. "$here/Tools/game-session.sh"

start_game "${shot%.png}-question.png"
# The title screen: the title picture (960x440, centred 70 above the middle of the 1280x720 client
# area) fades in once the scene's black overlay has lifted.
wait_for "the title screen" picture_shown "$work/title.png" "$here/Data/Texture/Title/Title Ilust.png" 160 70 0.9
cp "$work/title.png" "$shot" || fail "screenshot failed"
echo "title picture: $match of its opaque texels in place"

end_game
echo "game exit code: $rc"
status=0
[ "$check" = "--check" ] && [ "$rc" -ne 0 ] && status=1
echo "screenshot: $shot"
exit $status
