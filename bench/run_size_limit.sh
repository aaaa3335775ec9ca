#!/usr/bin/env bash
# Builds and runs the size limit's benchmark: the search for the highest
# quality that fits against one encode of the same target at quality 100, in
# the same run, for a 4000 x 4000 and a 240 x 320 target, baseline and
# progressive, and prints the ratios.
#   bench/run_size_limit.sh [benchmark flags]
set -euo pipefail
. "$(dirname "$0")/prepare.sh"
build_targets size_limit_bench
"$build/bin/size_limit_bench" "$@"
