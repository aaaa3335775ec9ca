#!/usr/bin/env bash
# Looks for data races in the split JPEG decode, libjpeg's side included:
# builds libjpeg-turbo from the Debian source of the installed libjpeg62-turbo
# (the jpeg62 API, as Debian builds it) with ThreadSanitizer, builds the format
# tests with ThreadSanitizer against that library instead of the system's,
# and runs the tests of the split decode under it.
#   scripts/tsan_check.sh [--clang] [--work DIR] [gtest arguments...]
# --clang   build both with clang rather than gcc (both take the same compiler,
#           so that one ThreadSanitizer runtime sees both); clang refuses
#           heif_reader_test.cpp (std::sqrt in a constexpr initialiser, which
#           gcc allows), so that build leaves the file out of formats_tests
# --work    scratch folder for the library's source and the builds
#           (default build/tsan in the source tree)
# Further arguments go to the test program; without any it runs
#   --gtest_filter='SplitDecode*:FirstLook*:HostileSplit*' --gtest_repeat=3
# Every report is kept in WORK/tsan.log; the script prints each distinct
# report's summary line and exits non-zero when there was a report or a test
# failed. Run it under taskset to choose the cores the decoders split over.
#
# libjpeg's SIMD routines are assembly, which ThreadSanitizer cannot see, so
# the library is built without them: its C routines then do all the reading
# and writing of the coefficient and sample memory.
#
# Before the tests, a control: a race made on purpose inside libjpeg must be
# reported, or the run stops, since a quiet run would then prove nothing.
#
# The source comes through apt-get source, which needs a deb-src entry; when
# none serves libjpeg-turbo, one is added beside the machine's own Debian
# entries, at their address (a copy of them with the type deb-src).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
compiler=gcc
work="$root/build/tsan"
tests=()
while [ $# -gt 0 ]; do
  case "$1" in
    --clang) compiler=clang; shift ;;
    --work) work=$2; shift 2 ;;
    *) tests+=("$1"); shift ;;
  esac
done
[ ${#tests[@]} -eq 0 ] && tests=(--gtest_filter='SplitDecode*:FirstLook*:HostileSplit*' --gtest_repeat=3)
if [ "$compiler" = clang ]; then cc=clang cxx=clang++; else cc=gcc cxx=g++; fi

"$root/scripts/setup.sh" --for-tests

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)

# A deb-src copy of every enabled deb822 entry and one-line deb entry for Debian 12.
add_source_entries() {
  local f out=/etc/apt/sources.list.d/kadrix-tsan-src.sources
  local list=/etc/apt/sources.list.d/kadrix-tsan-src.list
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$out" ] || continue
    grep -qE '^Suites:.*(^| )bookworm( |$)' "$f" || continue
    grep -qE '^Types:.*(^| )deb( |$)' "$f" || continue
    sed -E 's/^Types:.*/Types: deb-src/' "$f" | "${sudo[@]}" tee -a "$out" >/dev/null
    echo | "${sudo[@]}" tee -a "$out" >/dev/null
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && [ "$f" != "$list" ] || continue
    sed -nE 's/^[ \t]*deb([ \t]+.*[ \t]bookworm[ \t].*)$/deb-src\1/p' "$f" | "${sudo[@]}" tee -a "$list" >/dev/null
  done
  echo "Added deb-src entries beside the machine's Debian 12 entries: $out $list"
  "${sudo[@]}" apt-get update -qq
}

version=$(dpkg-query -W -f='${source:Version}' libjpeg62-turbo-dev)
if ! apt-cache showsrc libjpeg-turbo 2>/dev/null | grep -qx "Version: $version"; then
  add_source_entries
fi

mkdir -p "$work"
cd "$work"
source_dir="$work/libjpeg-turbo-${version#*:}"
source_dir="${source_dir%-*}"
if [ ! -d "$source_dir" ]; then
  apt-get source -qq "libjpeg-turbo=$version"
fi

jpeg="$work/jpeg-$compiler"
cmake -S "$source_dir" -B "$work/build-jpeg-$compiler" -G Ninja -DCMAKE_C_COMPILER=$cc \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
  -DWITH_SIMD=0 -DWITH_JPEG8=0 -DWITH_TURBOJPEG=0 -DENABLE_STATIC=0 -DENABLE_SHARED=1 \
  -DCMAKE_INSTALL_PREFIX="$jpeg" -DCMAKE_INSTALL_LIBDIR="$jpeg/lib" >/dev/null
cmake --build "$work/build-jpeg-$compiler"
cmake --install "$work/build-jpeg-$compiler" >/dev/null

build="$work/kadrix-$compiler"
project_include=()
if [ "$compiler" = clang ]; then
  cat > "$work/without-heif-test.cmake" <<'EOF_CMAKE'
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kadrix_tsan_without_heif_test)
function(kadrix_tsan_without_heif_test)
  get_target_property(sources formats_tests SOURCES)
  list(FILTER sources EXCLUDE REGEX "heif_reader_test\\.cpp$")
  set_property(TARGET formats_tests PROPERTY SOURCES ${sources})
endfunction()
EOF_CMAKE
  project_include=(-DCMAKE_PROJECT_INCLUDE="$work/without-heif-test.cmake")
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=$cc -DCMAKE_CXX_COMPILER=$cxx \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKADRIX_TESTS=ON -DKADRIX_SANITIZE=OFF -DKADRIX_BENCH=OFF \
  -DCMAKE_C_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread \
  -DJPEG_LIBRARY="$jpeg/lib/libjpeg.so" -DJPEG_INCLUDE_DIR="$jpeg/include" "${project_include[@]}" >/dev/null
cmake --build "$build" --target formats_tests

program="$build/bin/formats_tests"
linked=$(ldd "$program" | awk '$1 == "libjpeg.so.62" { print $3 }')
if [ "$(readlink -f "$linked")" != "$(readlink -f "$jpeg/lib/libjpeg.so.62")" ]; then
  echo "formats_tests loads libjpeg from '$linked', not the instrumented $jpeg/lib" >&2
  exit 1
fi
echo "formats_tests loads the instrumented libjpeg: $linked"

# A control first: two threads decode one file into the same row buffer, so
# that libjpeg's colour conversion writes the same bytes from both. Without a
# report here, the library's writes are not seen and a quiet run proves nothing.
control="$work/control-$compiler"
cat > "$control.c" <<'EOF_C'
#include <pthread.h>
#include <stdio.h>
#include <jpeglib.h>
static unsigned char *file, row[64 * 3];
static unsigned long size;
static void *decode(void *unused) {
  struct jpeg_decompress_struct d;
  struct jpeg_error_mgr e;
  (void)unused;
  d.err = jpeg_std_error(&e);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, file, size);
  jpeg_read_header(&d, TRUE);
  jpeg_start_decompress(&d);
  while (d.output_scanline < d.output_height) {
    JSAMPROW r = row;
    jpeg_read_scanlines(&d, &r, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return NULL;
}
int main(void) {
  struct jpeg_compress_struct c;
  struct jpeg_error_mgr e;
  pthread_t a, b;
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  jpeg_mem_dest(&c, &file, &size);
  c.image_width = 64, c.image_height = 256, c.input_components = 3, c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_start_compress(&c, TRUE);
  for (int y = 0; y < 256; ++y) {
    JSAMPROW r = row;
    for (int i = 0; i < 64 * 3; ++i) row[i] = (unsigned char)(i * y);
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  pthread_create(&a, NULL, decode, NULL);
  pthread_create(&b, NULL, decode, NULL);
  pthread_join(a, NULL);
  pthread_join(b, NULL);
  return 0;
}
EOF_C
$cc -g -fsanitize=thread "$control.c" -I"$jpeg/include" -L"$jpeg/lib" -Wl,-rpath,"$jpeg/lib" -ljpeg -o "$control"
control_output=$(TSAN_OPTIONS=halt_on_error=0 "$control" 2>&1 || :)
if ! grep -q 'SUMMARY: ThreadSanitizer: data race .*jdcol' <<<"$control_output"; then
  echo "The control race inside libjpeg went unreported: the library's writes are not instrumented" >&2
  exit 1
fi
echo "The control race inside libjpeg's colour conversion is reported"

log="$work/tsan.log"
status=0
(cd "$build" &&
 LANGUAGE=en TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=0:second_deadlock_stack=1}:log_path=$log.raw" \
   "$program" "${tests[@]}") || status=$?
cat "$log".raw.* > "$log" 2>/dev/null || : > "$log"
rm -f "$log".raw.*
if grep -q '^WARNING: ThreadSanitizer' "$log"; then
  echo "ThreadSanitizer reports, in full in $log:"
  grep '^SUMMARY: ThreadSanitizer' "$log" | sort | uniq -c
  exit 1
fi
echo "No ThreadSanitizer report (test program's exit status $status)"
exit "$status"
