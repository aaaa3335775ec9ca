#!/usr/bin/env bash
# Builds the benchmark photo when it is missing (never committed), builds the
# stepping benchmark and runs it through the real window, offscreen, on a folder
# of copies of the photo: a step onto the photo read ahead (goal: at most 10 ms,
# printed beside one decode), the release of a key held for 3 seconds to the
# final file's first paint over one decode (goal: at most 1.5), and the resident
# memory meanwhile.
#   bench/run_stepping.sh [files] [runs]
set -euo pipefail
. "$(dirname "$0")/prepare.sh"

build_targets stepping_bench
QT_QPA_PLATFORM=offscreen "$build/bin/stepping_bench" "$photo" "${1:-12}" "${2:-7}" 2>/dev/null
