#!/usr/bin/env bash
# Installs the Debian packages Kadrix builds and tests with, when any is missing:
# clang, its sanitizer and libFuzzer runtimes and ninja build the fuzz targets;
# desktop-file-utils and appstream check the installed desktop entry and metadata;
# Google Benchmark builds the benchmarks.
set -euo pipefail

packages=(cmake g++ make pkg-config qt6-base-dev libjpeg62-turbo-dev libpng-dev libgif-dev libicu-dev
          libcurl4-openssl-dev libgtest-dev libgmock-dev fonts-dejavu-core
          clang libclang-rt-14-dev ninja-build desktop-file-utils appstream libbenchmark-dev "$@")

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
