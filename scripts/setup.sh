#!/usr/bin/env bash
# Installs the Debian packages Kadrix needs, when any is missing:
#   scripts/setup.sh [--for-tests] [package...]
# Without --for-tests, what building and running the program take (scripts/run.sh):
# gettext compiles the catalogues of the translations, qt6-translations-l10n
# holds Qt's own texts (the buttons of the file dialogs) in the same languages;
# with it, what the tests take as well (scripts/test.sh): GoogleTest and GoogleMock;
# clang, its sanitizer and libFuzzer runtimes and ninja for the fuzz targets;
# Google Benchmark for the benchmarks; desktop-file-utils and appstream to check
# the installed desktop entry and metadata; dpkg-dev and lintian to build and
# check the Debian package; libheif's encoders, through which the HEIF tests
# make their files, and its example tools (heif-convert, heif-enc).
# Further arguments are packages to add.
#
# libheif comes from Debian 12's bookworm-backports suite: 1.15 in bookworm
# itself refuses today's phone photos. The suite is added beside the machine's
# own Debian source, at the same address, when no source names it yet. From
# 1.17 Debian ships libheif's codecs as plugin packages, and installing without
# recommends leaves them out, so each one used is named here.
set -euo pipefail

min_libheif=1.17
packages=(cmake g++ make pkg-config qt6-base-dev libjpeg62-turbo-dev libpng-dev libgif-dev libicu-dev
          libcurl4-openssl-dev libwebp-dev liblcms2-dev libexif-dev libcli11-dev fonts-dejavu-core
          gettext qt6-translations-l10n)
# Decoders for HEIC (HEVC through libde265) and AVIF (AV1 through dav1d).
heif_packages=(libheif-dev libheif1 libheif-plugin-libde265 libheif-plugin-dav1d)
if [ "${1:-}" = --for-tests ]; then
  shift
  packages+=(libgtest-dev libgmock-dev clang libclang-rt-14-dev ninja-build desktop-file-utils appstream
             libbenchmark-dev dpkg-dev lintian)
  heif_packages+=(libheif-plugin-x265 libheif-plugin-aomenc libheif-examples)
fi
# A libheif package asked for by name has to come from the same suite as the library.
for p in "$@"; do
  case "$p" in
    libheif*) heif_packages+=("$p") ;;
    *) packages+=("$p") ;;
  esac
done

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
heif_missing=()
for p in "${heif_packages[@]}"; do installed "$p" || heif_missing+=("$p"); done
# An installed libheif older than min_libheif is replaced, with the plugins beside it.
if installed libheif-dev &&
   ! dpkg --compare-versions "$(dpkg-query -W -f='${Version}' libheif-dev)" ge "$min_libheif"; then
  heif_missing=("${heif_packages[@]}")
fi
[ ${#missing[@]} -eq 0 ] && [ ${#heif_missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive

# Prints "address|components|keyring" of the machine's enabled source for the
# bookworm suite itself, from deb822 files first, then from one-line entries.
bookworm_source() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && suites ~ /(^| )bookworm( |$)/ && tolower(enabled) != "no" && uris != "") {
          split(uris, u, " "); print u[1] "|" comps "|" key; found = 1; exit
        }
        types = suites = uris = comps = key = enabled = ""
      }
      /^#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[A-Za-z-]+:/ {
        field = tolower(substr($0, 1, index($0, ":") - 1)); value = substr($0, index($0, ":") + 1)
        gsub(/^[ \t]+|[ \t]+$/, "", value)
        if (field == "types") types = value; else if (field == "suites") suites = value
        else if (field == "uris") uris = value; else if (field == "components") comps = value
        else if (field == "signed-by") key = value; else if (field == "enabled") enabled = value
      }
      END { if (!found) flush() }' "$f" | head -n 1 | grep . && return 0
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    # deb [options] address bookworm components...
    sed -nE 's/^[ \t]*deb[ \t]+(\[[^]]*\][ \t]+)?([^ \t]+)[ \t]+bookworm[ \t]+(.*[^ \t])[ \t]*$/\2|\3|/p' "$f" |
      head -n 1 | grep . && return 0
  done
  return 1
}

enable_backports() {
  if grep -rqsE '(^|[ \t])bookworm-backports([ \t]|$)' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null; then
    echo "bookworm-backports is already among the apt sources"
    return
  fi
  local source address components keyring file=/etc/apt/sources.list.d/bookworm-backports.sources
  if ! source=$(bookworm_source); then
    echo "No apt source for Debian 12 (bookworm) found to add bookworm-backports beside; libheif $min_libheif or newer is needed" >&2
    exit 1
  fi
  IFS='|' read -r address components keyring <<<"$source"
  echo "Enabling bookworm-backports for libheif $min_libheif or newer: $file, at the address of the bookworm source"
  {
    echo "Types: deb"
    echo "URIs: $address"
    echo "Suites: bookworm-backports"
    echo "Components: ${components:-main}"
    [ -n "$keyring" ] && echo "Signed-By: $keyring"
  } | "${sudo[@]}" tee "$file" >/dev/null
}

[ ${#heif_missing[@]} -gt 0 ] && enable_backports
"${sudo[@]}" apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ ${#heif_missing[@]} -gt 0 ]; then
  echo "Installing from bookworm-backports: ${heif_missing[*]}"
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends -t bookworm-backports "${heif_missing[@]}"
fi
