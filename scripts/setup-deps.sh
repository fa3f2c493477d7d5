#!/usr/bin/env bash
# Installs the Debian packages DU21R needs, only those that are missing.
# Usage: scripts/setup-deps.sh [build|run|fuzz|package]...   (default: build)
set -euo pipefail

# qt6-translations-l10n: Qt's own Japanese texts (standard buttons, file
# dialogs); the window tests check them.
want=(build-essential cmake ninja-build pkg-config qt6-base-dev libgl-dev libfontconfig-dev
      libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev qt6-translations-l10n fonts-noto-cjk
      poppler-utils)
for kind in "$@"; do
  case "$kind" in
    build) ;;
    run)  want+=(fonts-noto-cjk xvfb xauth) ;;
    fuzz) want+=(clang libclang-rt-dev) ;;
    package) want+=(desktop-file-utils appstream dpkg-dev) ;;
    *) echo "setup-deps: unknown kind '$kind'" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then sudo_cmd=(sudo); else
    echo "Missing packages: ${missing[*]}; run as root or install sudo." >&2; exit 1
  fi
fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
