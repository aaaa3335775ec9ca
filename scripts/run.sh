#!/usr/bin/env bash
# Builds Kadrix (release) and starts it: scripts/run.sh [picture]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKADRIX_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target kadrix
exec "$build/bin/kadrix" "$@"
