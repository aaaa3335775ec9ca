#!/usr/bin/env bash
# Crops 48 photos of 12 to 24 megapixels to 240 x 320, centred, on both cores:
# kadrix-batch -j2 against vipsthumbnail --smartcrop centre and ImageMagick's
# -resize 240x320^ -extent, each peer run two processes at a time (xargs -P2,
# one thread each), and prints the seconds, the files per second and Kadrix's
# ratio to each (goals: at most 0.2 x ImageMagick's time and at most 1.0 x
# vipsthumbnail's; vipsthumbnail decodes JPEGs at a reduced size, so its pixels
# are not exact). The photos are made from the benchmark photo when missing
# (never committed); each run is the best of `runs` (3).
#   bench/run_batch.sh [runs]
set -euo pipefail
runs=${1:-3}
bench_packages="libvips-tools imagemagick libcli11-dev"
. "$(dirname "$0")/prepare.sh"
build_targets kadrix-batch

# 48 variants of the 6000 x 4000 photo: 12 to 24 megapixels in 3:2, every third
# cut to 4:3, every fourth turned to portrait, every sixth progressive; written
# by cjpeg at quality 90 with 2x2 sampling, like the benchmark photo.
photos="$build/batch-photos"
if [ "$(find "$photos" -name '*.jpg' 2>/dev/null | wc -l)" -ne 48 ]; then
  rm -rf "$photos"
  mkdir -p "$photos"
  echo "building 48 photos of 12 to 24 megapixels in $photos" >&2
  make_photo() { make_batch_photo "$1" "$2" "$3/$(printf 'photo%02d' "$1").jpg"; }
  export -f make_photo
  seq 0 47 | xargs -P2 -I{} bash -c 'make_photo "$@"' _ {} "$photo" "$photos"
fi

out="$build/batch-out"
rm -rf "$out"
mkdir -p "$out/kadrix" "$out/vips" "$out/magick"
files=("$photos"/*.jpg)
count=${#files[@]}
export MAGICK_THREAD_LIMIT=1 VIPS_CONCURRENCY=1

# The best wall time in seconds of `runs` runs of the command.
best_of() {
  local best=""
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    best=$(awk -v a="$start" -v b="$end" -v best="$best" 'BEGIN { t = b - a; print (best == "" || t < best) ? t : best }')
  done
  echo "$best"
}

kadrix() { "$build/bin/kadrix-batch" -j2 -s 240x320 --overwrite -o "$out/kadrix" "$photos" 2>/dev/null; }
vips() {
  printf '%s\n' "${files[@]}" | xargs -P2 -n6 vipsthumbnail --size 240x320 --smartcrop centre -o "$out/vips/%s.jpg"
}
magick() {
  printf '%s\n' "${files[@]}" | xargs -P2 -n1 sh -c \
    'convert-im6.q16 "$1" -resize "240x320^" -gravity center -extent 240x320 "$0/${1##*/}"' "$out/magick"
}

t_kadrix=$(best_of kadrix)
t_vips=$(best_of vips)
t_magick=$(best_of magick)
[ "$(find "$out/kadrix" -name '*_240x320.jpg' | wc -l)" -eq "$count" ] || { echo "kadrix-batch wrote too few files" >&2; exit 1; }

awk -v n="$count" -v k="$t_kadrix" -v v="$t_vips" -v m="$t_magick" 'BEGIN {
  printf "%d photos to 240 x 320, centred, both cores (best of runs)\n", n
  printf "  %-34s %7.2f s  %6.1f files/s\n", "kadrix-batch -j2", k, n / k
  printf "  %-34s %7.2f s  %6.1f files/s\n", "vipsthumbnail --smartcrop centre", v, n / v
  printf "  %-34s %7.2f s  %6.1f files/s\n", "ImageMagick -resize ^ -extent", m, n / m
  printf "Kadrix / vipsthumbnail: %.2f (goal: at most 1.0)\n", k / v
  printf "Kadrix / ImageMagick:   %.2f (goal: at most 0.2)\n", k / m
}'
