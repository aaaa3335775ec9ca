#!/usr/bin/env bash
# Renders the application icon's PNG sizes from its SVG (needs rsvg-convert, from
# Debian's librsvg2-bin). The 48 x 48 one is the window's own icon,
# src/app/icons/kadrix.png, installed as it is.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for size in 16 24 32 64 128 256; do
  mkdir -p "$here/hicolor/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" "$here/hicolor/scalable/apps/kadrix.svg" -o "$here/hicolor/${size}x${size}/apps/kadrix.png"
done
