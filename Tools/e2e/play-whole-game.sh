#!/usr/bin/env bash
# End to end: the built game under Wine on a virtual screen, driven by synthetic mouse and keys
# through one whole round: title -> click -> a game in which the bat idles until it ends -> the
# clear or game-over picture -> result screen -> click -> title again -> Escape.
# Every screen is recognised by its pixels at known places (the pictures the game draws, at the
# places the scenes put them) and saved as a screenshot in <out-dir>.
#   Tools/e2e/play-whole-game.sh <build-dir> <out-dir>
# Each step waits for the screen it needs, up to a generous limit (busy machines are slow).
set -uo pipefail
build="$(cd "${1:?build dir}" && pwd)"
out="${2:?output dir}"
here="$(cd "$(dirname "$0")/../.." && pwd)"
if [ -z "${DISPLAY:-}" ]; then
  MZ_PLAY_OWN_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$build" "$out"
fi
mkdir -p "$out"
MZ_BUILD="$build"
. "$here/Tools/wine/env.sh"
"$here/Tools/wine/setup-prefix.sh" "$build"
check="python3 $here/Tools/e2e/screencheck.py"
tex="$here/Data/Texture"
caption='PUMPKIN PATROL of the Gourdfest Eve  ver.1.1.0'

log() { echo "e2e: $*"; }
fail() {
  echo "e2e: FAILED: $*" >&2
  import -window root "$out/failure.png" 2>/dev/null
  echo "e2e: screen at failure: $out/failure.png" >&2
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  [ "${MZ_PLAY_OWN_DISPLAY:-0}" = "1" ] && "$MZ_WINESERVER" -k 2>/dev/null
  exit 1
}

# wait_for <name> <limit-seconds> <min-fraction> <picture> <x> <y>: polls screenshots until the
# picture shows at screen (x, y) of the client area for at least that fraction of its opaque
# texels; leaves the matching screenshot in $out/<name>.png.
wait_for() {
  local name="$1" limit="$2" want="$3" pic="$4" x="$5" y="$6" start=$SECONDS got=0
  while [ $((SECONDS - start)) -lt "$limit" ]; do
    kill -0 "$pid" 2>/dev/null || fail "the game ended while waiting for $name"
    import -window root "$out/$name.png" 2>/dev/null || continue
    got=$($check match "$out/$name.png" "$pic" $((ox + x)) $((oy + y)))
    if awk -v g="$got" -v w="$want" 'BEGIN { exit !(g >= w) }'; then
      log "$name: $got of the picture's texels in place after $((SECONDS - start)) s"
      return 0
    fi
  done
  fail "$name did not appear within $limit s (last match $got)"
}

# wait_gone: the same, until the picture's match falls below the fraction (the scene reacted).
wait_gone() {
  local name="$1" limit="$2" below="$3" pic="$4" x="$5" y="$6" start=$SECONDS got=1
  while [ $((SECONDS - start)) -lt "$limit" ]; do
    kill -0 "$pid" 2>/dev/null || fail "the game ended while waiting for $name"
    import -window root "$out/.poll.png" 2>/dev/null || continue
    got=$($check match "$out/.poll.png" "$pic" $((ox + x)) $((oy + y)))
    awk -v g="$got" -v b="$below" 'BEGIN { exit !(g < b) }' && return 0
  done
  fail "$name: the screen did not react within $limit s (match $got)"
}

# click_until_gone: holds the left button until the shown picture starts to fade, then lets go.
click_until_gone() {
  local name="$1" pic="$2" x="$3" y="$4"
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  xdotool mousemove $((ox + 640)) $((oy + 360))
  xdotool mousedown 1
  wait_gone "$name" 120 0.5 "$pic" "$x" "$y"
  xdotool mouseup 1
}

cd "$here"
MZ_AUDIO_NULL=1 "$build/mzwine" "$build/PumpkinPatrol.exe" </dev/null &
pid=$!

box=$(timeout 120 xdotool search --sync --onlyvisible --name '^確認$' 2>/dev/null | head -n 1)
[ -n "$box" ] || fail "the full-screen question did not appear"
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key Return
win=$(timeout 120 xdotool search --sync --onlyvisible --name "^${caption//./\\.}\$" 2>/dev/null | head -n 1)
[ -n "$win" ] || fail "no game window"
xdotool windowfocus --sync "$win" 2>/dev/null || true
# Wine draws the frame of an unmanaged window itself: the client area starts 3 right and 22 down.
read -r wx wy < <(xwininfo -id "$win" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
ox=$((wx + 3)); oy=$((wy + 22))
log "client area at ($ox, $oy)"

# Sprite space has its origin at the centre of the 1280x720 client area, y up: a picture of size
# w x h centred at (cx, cy) has its top-left texel at (640 + cx - w/2, 360 - cy - h/2).
wait_for title 300 0.9 "$tex/Title/Title Ilust.png" 160 70                 # 960x440 at (0, 70)
click_until_gone leaving-title "$tex/Title/Title Ilust.png" 160 70
wait_for game 600 0.9 "$tex/GameScene/houseIcon.png" 10 10                  # 80x80 at (-590, 310)
wait_for clock 60 0.6 "$tex/GameScene/clock.png" 580 10                     # 120x120 at (0, 290)
log "playing: the bat idles until the game ends"
end=""
start=$SECONDS
while [ $((SECONDS - start)) -lt 1500 ] && [ -z "$end" ]; do
  kill -0 "$pid" 2>/dev/null || fail "the game ended during play"
  import -window root "$out/.poll.png" 2>/dev/null || continue
  # The end picture slides up from y 100 to 0 while it fades in: take it anywhere on that way.
  read -r pic got < <($check best "$out/.poll.png" $((ox + 260)) $((oy + 270)) 100 \
                        "$tex/ResultScene/GameOver.png" "$tex/ResultScene/GameClear.png")
  if awk -v g="$got" 'BEGIN { exit !(g >= 0.9) }'; then end=$(basename "$pic" .png); cp "$out/.poll.png" "$out/end.png"; fi
done
[ -n "$end" ] || fail "neither the game-over nor the clear picture appeared"
log "the game ended: $end picture in place after $((SECONDS - start)) s"
wait_for result 300 0.9 "$tex/ResultScene/ResultScene.png" 0 0
# The candy count of an idle game, 0, stands right-aligned at x 140, top y -6, 84x140 per digit:
# something is drawn over the picture there, and nothing in the place of a second digit.
drawn=$($check differs "$out/result.png" "$tex/ResultScene/ResultScene.png" 700 370 $((ox + 700)) $((oy + 370)) 76 132)
empty=$($check differs "$out/result.png" "$tex/ResultScene/ResultScene.png" 616 370 $((ox + 616)) $((oy + 370)) 76 132)
log "count: $drawn of the first digit's box drawn over, $empty of a second digit's box"
awk -v d="$drawn" -v e="$empty" 'BEGIN { exit !(d > 0.05 && e < 0.01) }' || fail "the candy count 0 is not where it belongs"
click_until_gone leaving-result "$tex/ResultScene/ResultScene.png" 0 0
wait_for title-again 300 0.9 "$tex/Title/Title Ilust.png" 160 70

xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key Escape
for _ in $(seq 1 600); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the game did not end after Escape"
wait "$pid"; rc=$?
rm -f "$out/.poll.png"
[ "${MZ_PLAY_OWN_DISPLAY:-0}" = "1" ] && "$MZ_WINESERVER" -k 2>/dev/null
log "game exit code: $rc"
[ "$rc" -eq 0 ] || exit 1
log "screens: $out/title.png $out/game.png $out/end.png $out/result.png $out/title-again.png"
