#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
# DU21R_SANITIZE=1 builds with AddressSanitizer + UndefinedBehaviorSanitizer in build-asan/.
set -euo pipefail
cd "$(dirname "$0")"

scripts/setup-deps.sh build

if [ "${DU21R_SANITIZE:-0}" = 1 ]; then
  dir=${BUILD_DIR:-build-asan}
  extra=(-DDU21R_SANITIZE=ON -DDU21R_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  # Qt's own libraries are not instrumented; their leaks are not ours.
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
else
  dir=${BUILD_DIR:-build}
  extra=()
fi

cmake -S . -B "$dir" -G Ninja "${extra[@]}" >/dev/null
cmake --build "$dir"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
