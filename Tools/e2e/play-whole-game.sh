#!/usr/bin/env bash
# End to end: the built game under Wine on a virtual screen, driven by synthetic mouse and keys
# through one whole round: title -> click -> a game in which the bat idles until it ends -> the
# clear or game-over picture -> result screen -> click -> title again -> Escape.
# Every screen is recognised by its pixels at known places (the pictures the game draws, at the
# places the scenes put them) and saved as a screenshot in <out-dir>.
#   Tools/e2e/play-whole-game.sh <build-dir> <out-dir>
# Each step waits for the screen it needs, up to a generous limit (busy machines are slow).
set -uo pipefail
. "$(dirname "$0")/../common-env.sh"
build="$(cd "${1:?build dir}" && pwd)"
out="${2:?output dir}"
here="$(cd "$(dirname "$0")/../.." && pwd)"
if [ -z "${DISPLAY:-}" ]; then
  MZ_PLAY_OWN_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$build" "$out"
fi
mkdir -p "$out" && out="$(cd "$out" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail_log=e2e
fail_shot="$out/failure.png"
. "$here/Tools/game-session.sh"
check="python3 $here/Tools/e2e/screencheck.py"
tex="$here/Data/Texture"

log() { echo "e2e: $*"; }

# shown <name> <limit-seconds> <min-fraction> <picture> <x> <y>: waits until the picture stands with
# its top-left texel at (x, y) of the client area for at least that fraction of its opaque texels;
# leaves the matching screenshot in $out/<name>.png.
shown() {
  local start=$SECONDS
  limit="$2" wait_for "$1" picture_shown "$out/$1.png" "$4" "$5" "$6" "$3"
  log "$1: $match of the picture's texels in place after $((SECONDS - start)) s"
}
# The picture's match fell below the fraction (the scene reacted to the click).
picture_gone() {
  picture_shown "$@" && return 1
  [ -n "$match" ]
}
# click_until_gone <name> <picture> <x> <y>: holds the left button until the shown picture starts to
# fade, then lets go.
click_until_gone() {
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  xdotool mousemove $((ox + 640)) $((oy + 360))
  xdotool mousedown 1
  limit=120 wait_for "$1: the screen to react to the click" picture_gone "$work/poll.png" "$2" "$3" "$4" 0.5
  xdotool mouseup 1
}
# The end picture slides up from y 100 to 0 while it fades in: taken anywhere on that way, the
# better matching of the game-over and the clear picture goes to $ending.
end_picture_shown() {
  local pic got
  import -window root "$work/poll.png" 2>/dev/null || return 1
  read -r pic got < <($check best "$work/poll.png" $((ox + 260)) $((oy + 270)) 100 \
                        "$tex/ResultScene/GameOver.png" "$tex/ResultScene/GameClear.png")
  awk -v g="$got" 'BEGIN { exit !(g >= 0.9) }' || return 1
  ending=$(basename "$pic" .png)
  cp "$work/poll.png" "$out/end.png"
}

start_game
log "client area at ($ox, $oy)"

# Sprite space has its origin at the centre of the 1280x720 client area, y up: a picture of size
# w x h centred at (cx, cy) has its top-left texel at (640 + cx - w/2, 360 - cy - h/2).
shown title 300 0.9 "$tex/Title/Title Ilust.png" 160 70                 # 960x440 at (0, 70)
click_until_gone leaving-title "$tex/Title/Title Ilust.png" 160 70
shown game 600 0.9 "$tex/GameScene/houseIcon.png" 10 10                  # 80x80 at (-590, 310)
shown clock 60 0.6 "$tex/GameScene/clock.png" 580 10                     # 120x120 at (0, 290)
log "playing: the bat idles until the game ends"
start=$SECONDS
limit=1500 wait_for "the game-over or the clear picture" end_picture_shown
log "the game ended: $ending picture in place after $((SECONDS - start)) s"
# Nearly every texel: the count is checked against the picture once the overlay has lifted.
shown result 300 0.98 "$tex/ResultScene/ResultScene.png" 0 0
# The candy count of an idle game, 0, stands right-aligned at x 140, top y -6, 84x140 per digit:
# something is drawn over the picture there, and nothing in the place of a second digit.
drawn=$($check differs "$out/result.png" "$tex/ResultScene/ResultScene.png" 700 370 $((ox + 700)) $((oy + 370)) 76 132)
empty=$($check differs "$out/result.png" "$tex/ResultScene/ResultScene.png" 616 370 $((ox + 616)) $((oy + 370)) 76 132)
log "count: $drawn of the first digit's box drawn over, $empty of a second digit's box"
awk -v d="$drawn" -v e="$empty" 'BEGIN { exit !(d > 0.05 && e < 0.01) }' || fail "the candy count 0 is not where it belongs"
click_until_gone leaving-result "$tex/ResultScene/ResultScene.png" 0 0
shown title-again 300 0.9 "$tex/Title/Title Ilust.png" 160 70

end_game
log "game exit code: $rc"
[ "$rc" -eq 0 ] || exit 1
log "screens: $out/title.png $out/game.png $out/end.png $out/result.png $out/title-again.png"
