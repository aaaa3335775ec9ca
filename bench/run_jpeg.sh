#!/usr/bin/env bash
# Builds the benchmark photo when it is missing (never committed), builds the
# JPEG benchmarks and runs them: the codec's open against djpeg -dct float, then
# the open command to the first paint of the window against djpeg, for the
# baseline photo and its progressive copy.
#   bench/run_jpeg.sh [benchmark flags]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KADRIX_BENCH_BUILD:-$root/build-bench}
"$root/scripts/setup.sh" libbenchmark-dev ninja-build >&2
photo=$("$root/bench/test_photo.sh" "$build/photo")
progressive=${photo%.jpg}-progressive.jpg

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKADRIX_BENCH=ON -DKADRIX_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target jpeg_open_bench open_to_paint_bench >/dev/null
"$build/bin/jpeg_open_bench" --photo="$photo" --progressive="$progressive" "$@"
echo
QT_QPA_PLATFORM=offscreen "$build/bin/open_to_paint_bench" --runs=9 "$photo" "$progressive"
