# Sourced by the bench/run_*.sh scripts:  . "$(dirname "$0")/prepare.sh"
# Installs what the benchmarks need (and the packages in bench_packages), makes the
# benchmark photo and its progressive copy when they are missing, and
# configures the release build. Sets root, build, photo and progressive, and
# defines build_targets.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KADRIX_BENCH_BUILD:-$root/build-bench}
"$root/scripts/setup.sh" libbenchmark-dev ninja-build ${bench_packages:-} >&2
photo=$("$root/bench/test_photo.sh" "$build/photo")
progressive=${photo%.jpg}-progressive.jpg
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKADRIX_BENCH=ON -DKADRIX_TESTS=OFF >/dev/null

build_targets() { cmake --build "$build" -j2 --target "$@" >/dev/null; }
