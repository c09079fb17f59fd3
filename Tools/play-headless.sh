#!/usr/bin/env bash
# Plays the built game on a virtual screen: answers the full-screen question with No, waits a few
# seconds, saves a screenshot, closes the game with Escape and prints the screenshot's path.
#   Tools/play-headless.sh <build-dir> <screenshot.png> [--check]
# --check also verifies the frame: a 1280x720 client area filled by the game, and exit code 0.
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
fail() { echo "play: $*" >&2; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; exit 1; }

cd "$here"   # the game reads Data/ relative to the working directory
MZ_AUDIO_NULL=1 "$build/mzwine" "$build/PumpkinPatrol.exe" </dev/null &
pid=$!

box=$(timeout 90 xdotool search --sync --onlyvisible --name '^確認$' 2>/dev/null | head -n 1)
[ -n "$box" ] || fail "the full-screen question did not appear"
sleep 0.5
import -window root "${shot%.png}-question.png" 2>/dev/null || true
xdotool windowfocus --sync "$box" 2>/dev/null || true
# Keys go through XTEST to the focused window: sent with --window, the display was seen to keep
# them held afterwards, and their auto-repeat reached the next Wine program on the same screen.
xdotool key Return

win=$(timeout 90 xdotool search --sync --onlyvisible --name "^${caption//./\\.}\$" 2>/dev/null | head -n 1)
[ -n "$win" ] || fail "no game window with the caption \"$caption\""
sleep "${MZ_PLAY_SECONDS:-5}"
import -window root "$shot" || fail "screenshot failed"

status=0
if [ "$check" = "--check" ]; then
  # The game's frame is the blue clear colour: its bounding box on the screen is the client area.
  box_geom=$(convert "$shot" -fill white +opaque 'rgb(0,0,255)' -fill black -opaque 'rgb(0,0,255)' \
             -format '%@' info: 2>/dev/null)
  echo "blue area: $box_geom"
  case "$box_geom" in
    1280x720+*) ;;
    *) echo "play: expected a 1280x720 blue client area, found '$box_geom'" >&2; status=1 ;;
  esac
fi

xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key Escape
for _ in $(seq 1 300); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  kill "$pid"; fail "the game did not end after Escape"
fi
wait "$pid"; rc=$?
echo "game exit code: $rc"
# On a virtual screen of our own, end Wine's helper processes before the screen goes away.
[ "${MZ_PLAY_OWN_DISPLAY:-0}" = "1" ] && "$MZ_WINESERVER" -k 2>/dev/null
[ "$check" = "--check" ] && [ "$rc" -ne 0 ] && status=1
echo "screenshot: $shot"
exit $status
