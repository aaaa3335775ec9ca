#!/usr/bin/env bash
# Runs save_safety_bench in the release build: the peak memory of a save in
# place over a 1 GiB file (goal: under 100 MB), then the kill matrix of saves in
# place (a file of two names, and, as root, a file in a read-only folder).
#   bench/run_save_safety.sh [folder] [MiB]
set -euo pipefail
. "$(dirname "$0")/prepare.sh"
build_targets save_safety_bench
"$build/bin/save_safety_bench" "$@"
