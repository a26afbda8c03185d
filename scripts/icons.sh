#!/usr/bin/env bash
# Renders the menu icons packaging/icons/cheheng-<size>.png from the drawing
# packaging/icons/cheheng.svg, in the sizes a desktop menu asks for. The PNGs are
# committed, so that neither the build nor the package needs the renderer; run this
# after changing the drawing and commit what it writes.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh librsvg2-bin
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" --format png \
    --output "packaging/icons/cheheng-$size.png" packaging/icons/cheheng.svg
done
