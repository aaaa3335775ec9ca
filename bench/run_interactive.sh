#!/usr/bin/env bash
# Builds the benchmark photo when it is missing (never committed), builds the
# interactive benchmarks and runs them through the real window, offscreen: the
# resident memory over a sequence of 20 commands (beside another photo, then
# alone in a folder with reading ahead on and off), the high-water mark of one
# photo opened over another, and a keypad zoom step against a memcpy of the
# photo. Each prints its ratio and its goal.
#   bench/run_interactive.sh
set -euo pipefail
. "$(dirname "$0")/prepare.sh"

build_targets memory_bench zoom_step_bench
export QT_QPA_PLATFORM=offscreen
"$build/bin/memory_bench" "$photo" "$progressive" 2>/dev/null
echo
"$build/bin/memory_bench" --alone "$photo" "$progressive" 2>/dev/null
echo
"$build/bin/memory_bench" --alone --no-preload "$photo" "$progressive" 2>/dev/null
echo
"$build/bin/memory_bench" --open-over "$photo" "$progressive" 2>/dev/null
"$build/bin/memory_bench" --open-over "$progressive" "$photo" 2>/dev/null
echo
"$build/bin/zoom_step_bench" "$photo" 15 2>/dev/null
