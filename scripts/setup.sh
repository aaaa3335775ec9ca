#!/usr/bin/env bash
# Installs the Debian packages Kadrix needs, when any is missing:
#   scripts/setup.sh [--for-tests] [package...]
# Without --for-tests, what building and running the program take (scripts/run.sh);
# with it, what the tests take as well (scripts/test.sh): GoogleTest and GoogleMock;
# clang, its sanitizer and libFuzzer runtimes and ninja for the fuzz targets;
# Google Benchmark for the benchmarks; desktop-file-utils and appstream to check
# the installed desktop entry and metadata. Further arguments are packages to add.
set -euo pipefail

packages=(cmake g++ make pkg-config qt6-base-dev libjpeg62-turbo-dev libpng-dev libgif-dev libicu-dev
          libcurl4-openssl-dev libheif-dev libwebp-dev liblcms2-dev libexif-dev libcli11-dev fonts-dejavu-core)
if [ "${1:-}" = --for-tests ]; then
  shift
  packages+=(libgtest-dev libgmock-dev clang libclang-rt-14-dev ninja-build desktop-file-utils appstream
             libbenchmark-dev)
fi
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
