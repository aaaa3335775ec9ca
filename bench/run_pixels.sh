#!/usr/bin/env bash
# Builds the pixel benchmarks (release), runs them and OpenCV on the same photo, and
# prints the table of ratios:  bench/run_pixels.sh [benchmark flags]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KADRIX_BENCH_BUILD:-$root/build-bench}
"$root/scripts/setup.sh" libbenchmark-dev python3-opencv ninja-build >&2
photo=$("$root/bench/test_photo.sh" "$build/photo")

# OpenCV reads the photo as decoded by the same library and IDCT as the program's codec.
decoded=$build/photo/photo-decoded.ppm
[ -f "$decoded" ] || djpeg -dct float -outfile "$decoded" "$photo"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKADRIX_BENCH=ON -DKADRIX_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target pixels_bench >/dev/null
"$build/bin/pixels_bench" --photo="$photo" --benchmark_repetitions=7 --benchmark_report_aggregates_only=true \
  --benchmark_out="$build/pixels_bench.json" --benchmark_out_format=json "$@" >&2
echo
/usr/bin/python3 "$root/bench/opencv_peers.py" --pixels "$decoded" --ours "$build/pixels_bench.json"
