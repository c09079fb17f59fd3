# Sourced by every entry script (check, play, test, headless play) and by Tools/wine/env.sh: the
# same environment whatever the caller's.
#
# A UTF-8 locale for Wine, the game, xdotool and the tests: in the C locale Wine hands Japanese
# window titles to X in a form that no search by name matches.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
# A bare environment (env -i) leaves bash's own PATH unexported: programs started from here then
# find neither each other nor their own files (cmake loses its modules). Give them the system's.
case "$(declare -p PATH 2>/dev/null)" in
  "declare -x"*) ;;
  *) export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin ;;
esac
