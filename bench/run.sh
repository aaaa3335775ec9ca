#!/usr/bin/env bash
# Builds the benchmark photo when it is missing (never committed), builds the
# benchmark and runs it, printing the codec's ratios to djpeg -dct float:
#   bench/run.sh [benchmark flags]
# The photo: Dragonfly_by_Bolly.jpg (4224 x 3168, CC BY-SA 4.0, from Debian's
# lomiri-wallpapers-16.04) cropped to 3:2, scaled to 6000 x 4000 with a little
# noise so that it compresses like a camera's, written by cjpeg at quality 90
# with 2x2 sampling, and a progressive copy.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KADRIX_BENCH_BUILD:-$root/build-bench}
data=$build/photo
source_photo=/usr/share/backgrounds/Dragonfly_by_Bolly.jpg

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
need() {  # command, package
  command -v "$1" >/dev/null 2>&1 && return
  as_root apt-get update -q >/dev/null
  as_root apt-get install -y -q "$2" >/dev/null
}
need djpeg libjpeg-turbo-progs
need cjpeg libjpeg-turbo-progs
need convert-im6.q16 imagemagick
if [ ! -f "$source_photo" ]; then
  as_root apt-get update -q >/dev/null
  as_root apt-get install -y -q lomiri-wallpapers-16.04 >/dev/null
fi

mkdir -p "$data"
if [ ! -f "$data/photo.jpg" ] || [ ! -f "$data/photo-progressive.jpg" ]; then
  echo "building the 24-megapixel test photo in $data"
  convert-im6.q16 "$source_photo" -gravity center -crop 4224x2816+0+0 +repage \
    -filter Lanczos -resize '6000x4000!' -attenuate 0.6 +noise Gaussian "$data/photo.ppm"
  cjpeg -quality 90 -sample 2x2 -outfile "$data/photo.jpg" "$data/photo.ppm"
  cjpeg -quality 90 -sample 2x2 -progressive -outfile "$data/photo-progressive.jpg" "$data/photo.ppm"
  rm "$data/photo.ppm"
fi
ls -l "$data"/photo*.jpg

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKADRIX_BENCH=ON -DKADRIX_TESTS=OFF >/dev/null
cmake --build "$build" --target jpeg_open_bench >/dev/null
"$build/bin/jpeg_open_bench" --photo="$data/photo.jpg" --progressive="$data/photo-progressive.jpg" "$@"
