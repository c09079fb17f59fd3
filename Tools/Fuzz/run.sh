#!/usr/bin/env bash
# Runs one fuzz driver: Tools/Fuzz/run.sh <driver> [seconds] [out-dir]
# Seeds come from Tools/Fuzz/seeds/<driver>/ (the fixture files the tests write); the growing
# corpus and any crash files go to <out-dir>/corpus_<driver>/ and <out-dir>/crashes_<driver>/.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
driver="${1:?driver name, e.g. dds}"
seconds="${2:-300}"
out="${3:-$root/build-fuzz}"
[ -x "$out/fuzz_$driver" ] || bash "$here/build.sh" "$out" "$driver"
mkdir -p "$out/corpus_$driver" "$out/crashes_$driver"
seeds="$here/seeds/$driver"
# A small file must never make the parser allocate much: anything above 256 MiB is a finding.
"$out/fuzz_$driver" -max_total_time="$seconds" -rss_limit_mb=1024 -malloc_limit_mb=256 -timeout=10 \
  -max_len=8192 -print_final_stats=1 -artifact_prefix="$out/crashes_$driver/" \
  "$out/corpus_$driver" ${seeds:+$( [ -d "$seeds" ] && echo "$seeds")}
