# Shared Wine environment for one build tree. Source it with MZ_BUILD set to the build directory.
export WINEPREFIX="${MZ_WINEPREFIX:-$MZ_BUILD/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
MZ_WINE=/usr/lib/wine/wine64
MZ_WINESERVER=/usr/lib/wine/wineserver
