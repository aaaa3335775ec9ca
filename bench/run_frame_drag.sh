#!/usr/bin/env bash
# Builds the benchmark photo when it is missing (never committed), builds the
# frame drag benchmark and runs it: the time a mouse move of a frame drag takes
# through the real window, with the view at 1920 x 1080 device pixels, at 100 %
# and fitted, against the 2 ms goal and against repainting the whole view.
#   bench/run_frame_drag.sh [moves a drag] [drags]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KADRIX_BENCH_BUILD:-$root/build-bench}
"$root/scripts/setup.sh" libbenchmark-dev ninja-build >&2
photo=$("$root/bench/test_photo.sh" "$build/photo")

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKADRIX_BENCH=ON -DKADRIX_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target frame_drag_bench >/dev/null
QT_QPA_PLATFORM=offscreen "$build/bin/frame_drag_bench" "$photo" "$@" 2>/dev/null
