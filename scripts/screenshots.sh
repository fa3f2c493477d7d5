#!/usr/bin/env bash
# Takes pictures of the desktop application's windows into docs/screenshots/:
# the type selection window, each page of the main settings window, the About
# box and the communication log window. Builds what is needed first; runs under
# a virtual X server (xvfb-run) so it works without a display.
# Usage: scripts/screenshots.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${1:-build}
out=docs/screenshots
cmake -S . -B "$dir" -G Ninja >/dev/null
cmake --build "$dir" --target du21r-screenshots

mkdir -p "$out"
if command -v xvfb-run >/dev/null 2>&1; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "$dir/bin/du21r-screenshots" "$out"
else
  echo "xvfb-run not found (package xvfb): drawing offscreen instead" >&2
  QT_QPA_PLATFORM=offscreen "$dir/bin/du21r-screenshots" "$out"
fi
