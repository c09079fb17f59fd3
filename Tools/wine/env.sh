# Shared Wine environment for one build tree. Source it with MZ_BUILD set to the build directory.
# Wine, the game, xdotool and the tests run in a UTF-8 locale whatever the caller's environment: in the C
# locale Wine hands Japanese window titles to X in a form that no search by name matches.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
export WINEPREFIX="${MZ_WINEPREFIX:-$MZ_BUILD/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
MZ_WINE=/usr/lib/wine/wine64
MZ_WINESERVER=/usr/lib/wine/wineserver
