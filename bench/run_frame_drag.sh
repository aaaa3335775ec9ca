#!/usr/bin/env bash
# Builds the benchmark photo when it is missing (never committed), builds the
# frame drag benchmark and runs it: the time a mouse move of a frame drag takes
# through the real window, with the view at 1920 x 1080 device pixels, at 100 %
# and fitted, against the 2 ms goal and against repainting the whole view.
#   bench/run_frame_drag.sh [moves a drag] [drags]
set -euo pipefail
. "$(dirname "$0")/prepare.sh"

build_targets frame_drag_bench
QT_QPA_PLATFORM=offscreen "$build/bin/frame_drag_bench" "$photo" "$@" 2>/dev/null
