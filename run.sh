#!/usr/bin/env bash
# Installs what is missing, builds, and starts the DU21R desktop application.
set -euo pipefail
cd "$(dirname "$0")"

scripts/setup-deps.sh build run
cmake -S . -B build -G Ninja >/dev/null
cmake --build build

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'MSG'
DU21R is a desktop application and this session has no display.
Run it under a virtual X server instead:

    xvfb-run -a ./run.sh

(The command-line companion works without a display: build/bin/du21r-cli --help)
MSG
  exit 1
fi
exec build/bin/DU21R
