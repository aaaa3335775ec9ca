#!/usr/bin/env bash
# Builds the Debian package: scripts/package.sh [build folder]
# A Release build without tests (in build/package unless a folder is given),
# compiled with Debian's hardening flags, then `cpack -G DEB`, which strips the
# programs and computes the dependencies with dpkg-shlibdeps. Prints the path of
# the package, kadrix_<version>_<architecture>.deb, in the build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/package}")
"$root/scripts/setup.sh" dpkg-dev
cd "$root"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKADRIX_TESTS=OFF -DKADRIX_BENCH=OFF -DKADRIX_SANITIZE=OFF \
      -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
      -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/kadrix_*.deb
if ! (cd "$build" && cpack -G DEB >"$build/cpack.log" 2>&1); then
  cat "$build/cpack.log" >&2
  exit 1
fi
ls "$build"/kadrix_*.deb
