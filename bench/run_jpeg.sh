#!/usr/bin/env bash
# Builds the benchmark photo when it is missing (never committed), builds the
# JPEG benchmarks and runs them: the codec's open against djpeg -dct float, then
# the open command to the first paint of the window against djpeg, for the
# baseline photo and its progressive copy.
#   bench/run_jpeg.sh [benchmark flags]
set -euo pipefail
. "$(dirname "$0")/prepare.sh"

build_targets jpeg_open_bench open_to_paint_bench
"$build/bin/jpeg_open_bench" --photo="$photo" --progressive="$progressive" "$@"
echo
QT_QPA_PLATFORM=offscreen "$build/bin/open_to_paint_bench" --runs=9 "$photo" "$progressive"
