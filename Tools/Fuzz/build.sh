#!/usr/bin/env bash
# Builds the fuzz drivers natively with clang, AddressSanitizer, UndefinedBehaviorSanitizer and
# libFuzzer: Tools/Fuzz/build.sh [out-dir] [driver...]   (default out-dir: build-fuzz, all drivers)
# A driver is Tools/Fuzz/fuzz_<name>.cpp; the sources it needs are listed in DRIVER_SOURCES below.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="${1:-$root/build-fuzz}"
shift || true
mkdir -p "$out"

img="$root/Src/System/Image"
# The image parsers every driver shares.
COMMON=("$img/ImageSet.cpp" "$img/ImageFormat.cpp" "$img/SmallFloat.cpp" "$img/RowConversion.cpp" "$here/win_shim/win_shim.cpp")
declare -A DRIVER_SOURCES=(
  [dds]="$img/DdsLegacy.cpp $img/DdsReader.cpp"
  [tga]="$img/TgaReader.cpp $img/TgaReader_File.cpp $img/ImageFile.cpp"
  [hdr]="$img/HdrReader.cpp $img/HdrReader_File.cpp $img/ImageFile.cpp"
)

drivers=("$@")
[ ${#drivers[@]} -eq 0 ] && drivers=("${!DRIVER_SOURCES[@]}")
for d in "${drivers[@]}"; do
  # shellcheck disable=SC2206
  extra=(${DRIVER_SOURCES[$d]})
  echo "building fuzz_$d"
  clang++ -std=c++20 -g -O1 -fno-omit-frame-pointer \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I "$here/win_shim" -I "$root/Src" \
    "$here/fuzz_$d.cpp" "${COMMON[@]}" "${extra[@]}" -o "$out/fuzz_$d"
done
