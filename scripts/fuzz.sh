#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer, and undefined
# behaviour checks that abort) and runs each for a bounded time from its seed
# corpus (fuzz/seeds/TARGET) with its dictionary (fuzz/dict/TARGET.dict).
# Usage: scripts/fuzz.sh [seconds-per-target]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}

cmake -S . -B build-fuzz -G Ninja -DDU21R_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz

status=0
for f in build-fuzz/fuzz/*_fuzz; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  seeds=fuzz/seeds/$name
  dict=fuzz/dict/$name.dict
  # Each target starts from real files of its kind and knows the names its
  # reader looks for (in code page 932), so it reaches the deepest reader.
  extra=()
  [ -f "$dict" ] && extra+=("-dict=../$dict")
  dirs=("../$corpus")
  [ -d "$seeds" ] && dirs+=("../$seeds")
  echo "-- $name (${seconds}s)"
  if ! (cd build-fuzz && "../$f" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
          -print_final_stats=0 "${extra[@]}" "${dirs[@]}" \
          >"corpus/$name.log" 2>&1); then
    echo "!! $name found a failure:"; tail -n 60 "build-fuzz/corpus/$name.log"; status=1
  fi
done
exit $status
