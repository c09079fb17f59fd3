#!/usr/bin/env bash
# Creates the private Wine prefix of a build tree once: Tools/wine/setup-prefix.sh <build-dir>
# Settings: no crash dialog (it would block a headless run for ever), unmanaged X11 windows (no 2 s
# stalls without a window manager), and IPA Gothic linked into the dialog fonts so Japanese texts show.
set -euo pipefail
MZ_BUILD="$(cd "$1" && pwd)"
. "$(dirname "$0")/env.sh"
[ -f "$WINEPREFIX/.mz-ready" ] && exit 0
exec 9>"$MZ_BUILD/.wineprefix.lock"
flock 9
[ -f "$WINEPREFIX/.mz-ready" ] && exit 0
rm -rf "$WINEPREFIX"
"$MZ_WINE" wineboot -i </dev/null >/dev/null 2>&1
reg() { "$MZ_WINE" reg add "$@" /f </dev/null >/dev/null 2>&1; }
reg 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0
reg 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N
for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "MS UI Gothic"; do
  reg 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v "$face" /t REG_MULTI_SZ /d 'ipag.ttf,IPAGothic'
done
# Wine looks for fonts in its own folders; make the IPA Gothic file visible there as well.
if [ -f /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf ]; then
  ln -sf /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf "$WINEPREFIX/drive_c/windows/Fonts/ipag.ttf"
fi
"$MZ_WINESERVER" -w
touch "$WINEPREFIX/.mz-ready"
