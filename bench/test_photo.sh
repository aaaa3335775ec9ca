#!/usr/bin/env bash
# Builds the 24-megapixel benchmark photo when it is missing (it is never
# committed) and prints its path:  bench/test_photo.sh <folder>
# Dragonfly_by_Bolly.jpg (4224 x 3168, CC BY-SA 4.0, from Debian's
# lomiri-wallpapers-16.04) cropped to 3:2, scaled to 6000 x 4000 with a little
# noise so that it compresses like a camera's, written by cjpeg at quality 90
# with 2x2 sampling, and a progressive copy.
set -euo pipefail
data=$1
source_photo=/usr/share/backgrounds/Dragonfly_by_Bolly.jpg
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" libjpeg-turbo-progs imagemagick lomiri-wallpapers-16.04 >&2

mkdir -p "$data"
if [ ! -f "$data/photo.jpg" ] || [ ! -f "$data/photo-progressive.jpg" ]; then
  echo "building the 24-megapixel test photo in $data" >&2
  convert-im6.q16 "$source_photo" -gravity center -crop 4224x2816+0+0 +repage \
    -filter Lanczos -resize '6000x4000!' -attenuate 0.6 +noise Gaussian "$data/photo.ppm"
  cjpeg -quality 90 -sample 2x2 -outfile "$data/photo.jpg" "$data/photo.ppm"
  cjpeg -quality 90 -sample 2x2 -progressive -outfile "$data/photo-progressive.jpg" "$data/photo.ppm"
  rm "$data/photo.ppm"
fi
echo "$data/photo.jpg"
