#!/bin/sh
# Regenerates data/Step1.bmp .. data/Step3.bmp, the pictures of the transfer
# wizard's three steps. Needs the Qt 6 development files and a Japanese font
# (fonts-noto-cjk).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2046
g++ -std=c++20 -O1 -fPIC -o "$work/step_pictures" "$here/step_pictures.cpp" \
    $(pkg-config --cflags --libs Qt6Gui)
"$work/step_pictures" -platform offscreen "$root/data"
ls -l "$root"/data/Step?.bmp
