#!/usr/bin/env bash
# Builds the benchmark photo when it is missing (never committed), builds the
# JPEG benchmarks and runs them: the codec's open against djpeg -dct float, then
# the open command to the first paint of the window against djpeg, for the
# baseline photo, its copy with restart markers and its progressive copy.
#   bench/run_jpeg.sh [benchmark flags]
set -euo pipefail
. "$(dirname "$0")/prepare.sh"

# The photo again with a restart marker at every MCU row, as many cameras write them.
restart=${photo%.jpg}-restart.jpg
if [ ! -f "$restart" ]; then
  djpeg -dct float "$photo" | cjpeg -quality 92 -restart 1 >"$restart.part"
  mv "$restart.part" "$restart"
fi

build_targets jpeg_open_bench open_to_paint_bench
"$build/bin/jpeg_open_bench" --photo="$photo" --progressive="$progressive" --restart="$restart" "$@"
echo
QT_QPA_PLATFORM=offscreen "$build/bin/open_to_paint_bench" --runs=9 "$photo" "$restart" "$progressive"
