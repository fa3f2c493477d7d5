#!/usr/bin/env bash
# Renders the application icon's PNG sizes from its SVG source. The PNGs are
# kept in the repository, so building needs no SVG renderer; run this after
# changing packaging/icons/du21r.svg (needs librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../packaging/icons"
for size in 48 256; do
  rsvg-convert -w "$size" -h "$size" du21r.svg -o "du21r-$size.png"
done
