#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs one of them:
#   fuzz/run.sh <bmp|gif|png|jpeg|jpeg_split|heif|webp> <seconds>
# Seeds are the matching files of ../shared/corpus (when present); new inputs
# go to build-fuzz/corpus-<reader>/, crashes to build-fuzz/findings-<reader>/.
set -euo pipefail
reader=${1:?usage: fuzz/run.sh <bmp|gif|png|jpeg|jpeg_split|heif|webp> <seconds>}
seconds=${2:?usage: fuzz/run.sh <bmp|gif|png|jpeg|jpeg_split|heif|webp> <seconds>}
case $reader in bmp|gif|png|webp) extensions=$reader ;; jpeg|jpeg_split) extensions="jpg jpeg" ;;
  heif) extensions="heic heif avif" ;;
  *) echo "unknown reader: $reader" >&2; exit 2 ;; esac

root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" clang libclang-rt-14-dev ninja-build  # clang, its runtimes and ninja besides the rest
build=$root/build-fuzz
cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target "fuzz_$reader" >/dev/null

seeds=$build/seeds-$reader
if [ ! -d "$seeds" ]; then
  mkdir -p "$seeds"
  if [ -d "$root/../shared/corpus" ]; then
    for ext in $extensions; do
      find "$root/../shared/corpus" -type f -name "*.$ext" | while read -r f; do
        cp "$f" "$seeds/$(echo "${f#"$root"/../shared/corpus/}" | tr / _)"
      done
    done
  fi
fi
mkdir -p "$build/corpus-$reader" "$build/findings-$reader"
# The tests' leak suppressions: leaks of system libraries the readers cannot mend.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
exec "$build/fuzz_$reader" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
  -artifact_prefix="$build/findings-$reader/" -print_final_stats=1 "$build/corpus-$reader" "$seeds"
