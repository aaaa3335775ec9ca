#!/usr/bin/env bash
# Builds the pixel benchmarks (release), runs them and OpenCV on the same photo, and
# prints the table of ratios:  bench/run_pixels.sh [benchmark flags]
set -euo pipefail
bench_packages=python3-opencv
. "$(dirname "$0")/prepare.sh"

# OpenCV reads the photo as decoded by the same library and IDCT as the program's codec.
decoded=$build/photo/photo-decoded.ppm
[ -f "$decoded" ] || djpeg -dct float -outfile "$decoded" "$photo"

build_targets pixels_bench
"$build/bin/pixels_bench" --photo="$photo" --benchmark_repetitions=7 --benchmark_report_aggregates_only=true \
  --benchmark_out="$build/pixels_bench.json" --benchmark_out_format=json "$@" >&2
echo
/usr/bin/python3 "$root/bench/opencv_peers.py" --pixels "$decoded" --ours "$build/pixels_bench.json"
