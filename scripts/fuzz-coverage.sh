#!/usr/bin/env bash
# Source coverage of each fuzz target over its corpus (the seeds and what
# scripts/fuzz.sh found): builds the targets instrumented for coverage into
# build-fuzz-cov, replays each corpus once and prints, per target, the line
# coverage of the source files of the reader it aims at.
# Usage: scripts/fuzz-coverage.sh   (after scripts/fuzz.sh)
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-fuzz-cov -G Ninja -DDU21R_FUZZ=ON -DDU21R_FUZZ_COVERAGE=ON -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz-cov >/dev/null

# The files each target aims at.
declare -A reader=(
  [cli_args_fuzz]="tools/cli/cli_app.cpp"
  [decode_fuzz]="src/encoding/message_code.cpp"
  [image_reader_fuzz]="src/encoding/device_image_reader.cpp"
  [ini_fuzz]="src/core/cls_ini.cpp"
  [mail_centre_fuzz]="src/encoding/mail_centre.cpp"
  [memory_dump_fuzz]="src/encoding/memory_dump.cpp src/encoding/device_image_reader.cpp"
  [monitor_stream_fuzz]="src/link/port_monitor.cpp"
  [preferences_fuzz]="src/core/preferences.cpp src/link/port_paths.cpp src/editor/file_commands.cpp"
  [protocol_fuzz]="src/link/transfer_protocol.cpp"
  [reference_data_fuzz]="src/encoding/reference_data.cpp"
  [settings_file_fuzz]="src/core/settings_file.cpp"
)

printf '%-22s %s\n' target "line coverage of its reader"
for f in build-fuzz-cov/fuzz/*_fuzz; do
  name=$(basename "$f")
  dirs=()
  for d in "build-fuzz/corpus/$name" "fuzz/seeds/$name"; do [ -d "$d" ] && dirs+=("$d"); done
  [ ${#dirs[@]} -gt 0 ] || continue
  raw=build-fuzz-cov/$name.profraw
  LLVM_PROFILE_FILE=$raw "$f" -runs=0 "${dirs[@]}" >/dev/null 2>&1 || true
  llvm-profdata merge -sparse "$raw" -o "build-fuzz-cov/$name.profdata"
  files=()
  for s in ${reader[$name]:-}; do files+=("$PWD/$s"); done
  llvm-cov report "$f" -instr-profile="build-fuzz-cov/$name.profdata" "${files[@]}" 2>/dev/null |
    awk -v n="$name" '/^TOTAL/ { printf "%-22s lines %s, functions %s, branches %s\n", n, $10, $7, $13 }'
done
