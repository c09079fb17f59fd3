#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the play command need (only the missing ones).
set -euo pipefail
packages=(
  cmake ninja-build g++ make python3
  g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
  wine64 xvfb xauth xdotool imagemagick x11-apps fonts-ipafont-gothic procps
  glslang-tools spirv-tools
  googletest libtinygltf-dev nlohmann-json3-dev libstb-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
