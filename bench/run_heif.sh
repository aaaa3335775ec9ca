#!/usr/bin/env bash
# Builds a 12-megapixel gridded HEIC from the benchmark photo when it is missing
# (never committed), builds the HEIF benchmark and runs it: the file read with
# its tiles decoded on one thread and on two, and the ratio of the two times.
#   bench/run_heif.sh [benchmark flags]
# The HEIC is 4000 x 3000 from the middle of the photo, in 8 x 6 tiles of
# 500 x 500 coded apart, as a phone writes its photos; heif-enc (libheif's
# example tools, through the x265 plugin) joins the tiles into one grid.
set -euo pipefail
bench_packages="libheif-examples libheif-plugin-x265"
. "$(dirname "$0")/prepare.sh"

heic=$build/photo/grid-12mp.heic
if [ ! -f "$heic" ]; then
  echo "building the 12-megapixel gridded HEIC in $build/photo" >&2
  tiles=$(mktemp -d)
  trap 'rm -rf "$tiles"' EXIT
  convert-im6.q16 "$photo" -filter Lanczos -resize 4500x3000 -gravity center -crop 4000x3000+0+0 +repage \
    -crop 500x500 -set filename:tile '%[fx:page.y/500]-%[fx:page.x/500]' +repage "$tiles/tile-%[filename:tile].png"
  heif-enc -q 85 -T "$tiles/tile-0-0.png" -o "$heic.part" >/dev/null
  mv "$heic.part" "$heic"
fi

build_targets heif_open_bench
"$build/bin/heif_open_bench" --photo="$heic" "$@"
