#!/usr/bin/env bash
# Builds the benchmark photo when it is missing (never committed), builds the
# interactive benchmarks and runs them through the real window, offscreen: the
# resident memory over a sequence of 20 commands, and a keypad zoom step against
# a memcpy of the photo. Each prints its ratio and its goal.
#   bench/run_interactive.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KADRIX_BENCH_BUILD:-$root/build-bench}
"$root/scripts/setup.sh" libbenchmark-dev ninja-build >&2
photo=$("$root/bench/test_photo.sh" "$build/photo")
progressive=${photo%.jpg}-progressive.jpg

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKADRIX_BENCH=ON -DKADRIX_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target memory_bench zoom_step_bench >/dev/null
export QT_QPA_PLATFORM=offscreen
"$build/bin/memory_bench" "$photo" "$progressive" 2>/dev/null
echo
"$build/bin/zoom_step_bench" "$photo" 15 2>/dev/null
