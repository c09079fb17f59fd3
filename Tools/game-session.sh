# Sourced by the scripts that drive the built game on an X screen (Tools/play-headless.sh,
# Tools/e2e/play-whole-game.sh): start it, answer the full-screen question with No, find its window,
# recognise pictures on the screen, close it with Escape. Every wait is for an event, polled with a
# limit of $limit seconds (MZ_PLAY_LIMIT, default 180): start-up takes seconds on a busy machine.
# The caller sets here, build, work (a scratch folder) and fail_log (a prefix for messages) and may set
# fail_shot (where the screen goes on a failure) before starting the game.
MZ_BUILD="$build"
. "$here/Tools/wine/env.sh"
"$here/Tools/wine/setup-prefix.sh" "$build"
caption='PUMPKIN PATROL of the Gourdfest Eve  ver.1.1.0'
limit="${MZ_PLAY_LIMIT:-180}"

fail() {
  echo "$fail_log: $*" >&2
  if [ -n "${fail_shot:-}" ] && import -window root "$fail_shot" 2>/dev/null; then
    echo "$fail_log: screen at the failure: $fail_shot" >&2
  fi
  if [ -n "${pid:-}" ]; then
    if kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null; else wait "$pid"; echo "$fail_log: the game had ended with exit code $?" >&2; fi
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

# picture_shown <screenshot> <picture> <x> <y> <min-fraction>: takes a screenshot and tells whether
# the picture stands with its top-left texel at (x, y) of the game's client area for at least that
# fraction of its opaque texels; the fraction found goes to $match.
picture_shown() {
  match=""
  import -window root "$1" 2>/dev/null || return 1
  match=$(python3 "$here/Tools/e2e/screencheck.py" match "$1" "$2" $((ox + $3)) $((oy + $4)) 2>/dev/null)
  awk -v m="${match:-0}" -v w="$5" 'BEGIN { exit !(m >= w) }'
}

# start_game [question-screenshot]: starts the game with an ALSA null device, answers the question
# with No and waits for the game's first frame; sets pid, win and the client area's origin ox, oy
# (Wine draws the frame of an unmanaged window itself: the client area starts 3 right and 22 down).
start_game() {
  cd "$here"   # the game reads Data/ relative to the working directory
  MZ_AUDIO_NULL=1 "$build/mzwine" "$build/PumpkinPatrol.exe" </dev/null &
  pid=$!
  wait_for "the full-screen question" find_window '^確認$'
  box="$found"
  wait_for "the full-screen question to be drawn" box_painted
  [ -n "${1:-}" ] && import -window root "$1" 2>/dev/null
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  # Keys go through XTEST to the focused window: sent with --window, the display was seen to keep
  # them held afterwards, and their auto-repeat reached the next Wine program on the same screen.
  xdotool key Return
  wait_for "the question to close after Return" box_gone
  wait_for "a game window with the caption \"$caption\"" find_window "^${caption//./\\.}\$"
  win="$found"
  wait_for "the game's first frame" frame_shown
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$win" 2>/dev/null)"
  ox=$((X + 3)); oy=$((Y + 22))
}

# end_game: Escape to the focused game window, then waits for the program's end; its exit code goes
# to rc. On a virtual screen of our own, Wine's helper processes end before the screen goes away.
end_game() {
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  xdotool key Escape
  local end=$((SECONDS + limit))
  while alive; do
    [ $SECONDS -lt $end ] || fail "the game did not end within $limit s after Escape"
    sleep 0.2
  done
  wait "$pid"; rc=$?
  [ "${MZ_PLAY_OWN_DISPLAY:-0}" = "1" ] && "$MZ_WINESERVER" -k 2>/dev/null
  return 0
}
