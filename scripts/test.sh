#!/usr/bin/env bash
# Builds Kadrix and its benchmarks with AddressSanitizer and
# UndefinedBehaviorSanitizer, builds (not runs) the fuzz targets with clang, so
# that both keep compiling, and runs every test (Qt tests on the offscreen
# platform). Exits non-zero on any failure.
#   scripts/test.sh [--install-package]
# On CI (CI=true) or with --install-package it then installs the Debian package
# the tests built, runs both programs from /usr/bin and removes it again
# (scripts/check_package_install.sh); elsewhere it leaves the machine's packages alone.
set -euo pipefail
install_package=false
[ "${CI:-}" = true ] && install_package=true
for argument in "$@"; do
  case "$argument" in
    --install-package) install_package=true ;;
    *) echo "Usage: scripts/test.sh [--install-package]" >&2; exit 2 ;;
  esac
done
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" --for-tests
build="$root/build/asan"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKADRIX_SANITIZE=ON -DKADRIX_TESTS=ON -DKADRIX_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
fuzz="$root/build/fuzz-check"
cmake -S "$root/fuzz" -B "$fuzz" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$fuzz" --target fuzz_bmp fuzz_gif fuzz_png fuzz_jpeg fuzz_jpeg_split fuzz_heif fuzz_webp fuzz_metadata
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
cd "$build"
ctest --output-on-failure -j"$(nproc)"
if $install_package; then
  "$root/scripts/check_package_install.sh" "$build"/package/kadrix_*.deb
fi
