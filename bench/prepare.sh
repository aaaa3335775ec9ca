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

# Photo i (0 to 47) of the batch benchmarks' set, made from `photo` into `out`:
# 12 to 24 megapixels in 3:2, every third cut to 4:3, every fourth turned to
# portrait, every sixth progressive; written by cjpeg at quality 90 with 2x2
# sampling, like the benchmark photo.
make_batch_photo() {
  local i=$1 photo=$2 out=$3
  local w=$((4243 + i * (6000 - 4243) / 47)) h
  h=$((w * 2 / 3))
  local ops=(-resize "${w}x${h}!")
  [ $((i % 3)) -eq 1 ] && ops+=(-gravity center -crop "$((h * 4 / 3))x${h}+0+0" +repage)
  [ $((i % 4)) -eq 3 ] && ops+=(-rotate 90)
  local progressive=()
  [ $((i % 6)) -eq 5 ] && progressive=(-progressive)
  convert-im6.q16 "$photo" "${ops[@]}" "ppm:$out.ppm"
  cjpeg -quality 90 -sample 2x2 "${progressive[@]}" -outfile "$out" "$out.ppm"
  rm "$out.ppm"
}
export -f make_batch_photo
