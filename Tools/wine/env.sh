# Shared Wine environment for one build tree. Source it with MZ_BUILD set to the build directory.
# Wine, the game, xdotool and the tests run in a UTF-8 locale whatever the caller's environment: in the C
# locale Wine hands Japanese window titles to X in a form that no search by name matches.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
export WINEPREFIX="${MZ_WINEPREFIX:-$MZ_BUILD/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
# On a machine without a GPU, Mesa's software rasteriser draws for Wine, and its anisotropic texture
# filtering costs up to a second a frame wherever the ground is seen at a grazing angle. With the
# extension hidden, Wine's Direct3D samples the game's anisotropic samplers linearly and a frame
# takes milliseconds; the program itself still asks for anisotropic filtering.
export MESA_EXTENSION_OVERRIDE="${MESA_EXTENSION_OVERRIDE--GL_EXT_texture_filter_anisotropic -GL_ARB_texture_filter_anisotropic}"
# Mesa keeps compiled shaders in a disk cache written by a thread of the lowest (idle) priority, and
# joins that thread when the process exits. On a machine whose cores are all busy, an idle-priority
# thread gets almost no time, so the exit takes longer than the half second Wine's server allows a
# process once its last Windows thread has ended, and the server kills it (SIGKILL): a program that
# passed everything then reports "killed". Without the cache there is no such thread.
export MESA_SHADER_CACHE_DISABLE="${MESA_SHADER_CACHE_DISABLE-true}"
MZ_WINE=/usr/lib/wine/wine64
MZ_WINESERVER=/usr/lib/wine/wineserver

# Lists every file and folder under the prefix's temp folders (the users' and Windows' own), sorted.
mz_list_wine_temp() {
  local dir
  for dir in "$WINEPREFIX"/drive_c/users/*/Temp "$WINEPREFIX"/drive_c/windows/temp; do
    if [ -d "$dir" ]; then find "$dir" -mindepth 1; fi
  done | LC_ALL=C sort
}
