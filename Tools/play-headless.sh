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
MZ_BUILD="$build"
. "$here/Tools/wine/env.sh"
"$here/Tools/wine/setup-prefix.sh" "$build"

caption='PUMPKIN PATROL of the Gourdfest Eve  ver.1.1.0'
limit="${MZ_PLAY_LIMIT:-180}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() {
  echo "play: $*" >&2
  import -window root "${shot%.png}-failure.png" 2>/dev/null && echo "play: screen at the failure: ${shot%.png}-failure.png" >&2
  if [ -n "${pid:-}" ]; then
    if kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null; else wait "$pid"; echo "play: the game had ended with exit code $?" >&2; fi
  fi
  [ "${MZ_PLAY_OWN_DISPLAY:-0}" = "1" ] && "$MZ_WINESERVER" -k 2>/dev/null
  exit 1
}
alive() { kill -0 "$pid" 2>/dev/null; }
# wait_for <what> <command...>: runs the command every 0.2 s until it succeeds; fails when the game
# ends first or the limit passes.
wait_for() {
  local what="$1"; shift
  local end=$((SECONDS + limit))
  until "$@"; do
    alive || fail "the game ended while waiting for $what"
    [ $SECONDS -lt $end ] || fail "$what: not within $limit s"
    sleep 0.2
  done
}
# Finds a visible window by its exact name; its id goes to $found.
find_window() {
  found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
  [ -n "$found" ]
}
# Screenshot of one window's area of the screen, cut to its middle half (no border or title bar).
window_middle() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)" || return 1
  [ -n "${WIDTH:-}" ] || return 1
  import -window root "$work/now.png" 2>/dev/null || return 1
  convert "$work/now.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -gravity center -crop 50%x50%+0+0 +repage \
    -colorspace gray "$work/middle.png" 2>/dev/null
}
# The message box is painted: its middle is no longer one flat colour (the text is drawn).
box_painted() {
  window_middle "$box" || return 1
  [ "$(convert "$work/middle.png" -format '%[fx:standard_deviation > 0.01 ? 1 : 0]' info: 2>/dev/null)" = 1 ]
}
# The game has presented a frame: the window's middle is no longer all the white of the empty
# window that stands there before Direct3D draws.
frame_shown() {
  window_middle "$win" || return 1
  [ "$(convert "$work/middle.png" -format '%[fx:minima < 0.98 ? 1 : 0]' info: 2>/dev/null)" = 1 ]
}
box_gone() { ! xdotool search --onlyvisible --name '^確認$' >/dev/null 2>&1; }

cd "$here"   # the game reads Data/ relative to the working directory
MZ_AUDIO_NULL=1 "$build/mzwine" "$build/PumpkinPatrol.exe" </dev/null &
pid=$!

wait_for "the full-screen question" find_window '^確認$'
box="$found"
wait_for "the full-screen question to be drawn" box_painted
import -window root "${shot%.png}-question.png" 2>/dev/null || true
xdotool windowfocus --sync "$box" 2>/dev/null || true
# Keys go through XTEST to the focused window: sent with --window, the display was seen to keep
# them held afterwards, and their auto-repeat reached the next Wine program on the same screen.
xdotool key Return
wait_for "the question to close after Return" box_gone

wait_for "a game window with the caption \"$caption\"" find_window "^${caption//./\\.}\$"
win="$found"
wait_for "the game's first frame" frame_shown
# The title screen: the title picture (960x440, centred 70 above the middle of the 1280x720 client
# area, which Wine's own frame puts 3 right and 22 down in the window) fades in once the scene's
# black overlay has lifted.
eval "$(xdotool getwindowgeometry --shell "$win" 2>/dev/null)"
title_x=$((X + 3 + 160)); title_y=$((Y + 22 + 70))
title_shown() {
  import -window root "$work/title.png" 2>/dev/null || return 1
  title_match=$(python3 "$here/Tools/e2e/screencheck.py" match "$work/title.png" \
                "$here/Data/Texture/Title/Title Ilust.png" "$title_x" "$title_y" 2>/dev/null)
  awk -v m="${title_match:-0}" 'BEGIN { exit !(m >= 0.9) }'
}
wait_for "the title screen" title_shown
cp "$work/title.png" "$shot" || fail "screenshot failed"
echo "title picture: $title_match of its opaque texels in place"

xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key Escape
ended() { ! alive; }
end=$((SECONDS + limit))
until ended; do
  [ $SECONDS -lt $end ] || fail "the game did not end within $limit s after Escape"
  sleep 0.2
done
wait "$pid"; rc=$?
echo "game exit code: $rc"
# On a virtual screen of our own, end Wine's helper processes before the screen goes away.
[ "${MZ_PLAY_OWN_DISPLAY:-0}" = "1" ] && "$MZ_WINESERVER" -k 2>/dev/null
status=0
[ "$check" = "--check" ] && [ "$rc" -ne 0 ] && status=1
echo "screenshot: $shot"
exit $status
