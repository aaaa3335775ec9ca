#!/usr/bin/env bash
# Builds the Debian package as users get it (scripts/package.sh: a Release
# build of its own, in the given folder) and checks it: its name and control
# fields, the dependencies dpkg-shlibdeps found, every file the install rules
# put under /usr there in Debian's form (manual pages gzip-compressed, the
# copyright file for COPYING, a changelog), root's ownership and plain modes,
# stripped programs that still run, and no error from lintian.
# Usage: package_test.sh <package build folder> <version>
set -euo pipefail
build=$1 version=$2
sources=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

deb=$("$sources/scripts/package.sh" "$build" | tail -n 1)
arch=$(dpkg --print-architecture)
status=0
fail() { echo "$*"; status=1; }

[ "$deb" = "$build/kadrix_${version}_${arch}.deb" ] || fail "package file: $deb, not kadrix_${version}_${arch}.deb"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
for expected in "Package=kadrix" "Version=$version" "Architecture=$arch" "Section=graphics" "Priority=optional" \
                "Recommends=qt6-translations-l10n"; do
  [ "$(field "${expected%%=*}")" = "${expected#*=}" ] || fail "${expected%%=*}: $(field "${expected%%=*}"), not ${expected#*=}"
done
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
description=$(field Description)
[ "$(sed -n '1p' <<<"$description" | wc -w)" -ge 3 ] || fail "no summary line: $description"
[ "$(sed -n '2,$p' <<<"$description" | wc -w)" -ge 40 ] || fail "no long description: $description"
# The dependencies come from the programs' libraries, each with a version; a
# sanitized build would add its runtimes.
depends=$(field Depends)
for library in libqt6widgets6 libjpeg62-turbo libheif1 libpng16-16 libc6; do
  grep -qE "(^|, )$library \(>= [^)]+\)(,|$)" <<<"$depends" || fail "Depends names no $library: $depends"
done
! grep -qE "lib(a|ub|l|t)san" <<<"$depends" || fail "Depends names a sanitizer runtime: $depends"

# Contents: what the install rules put under /usr in that build, in Debian's form.
DESTDIR="$scratch/installed" cmake --install "$build" --prefix /usr >/dev/null
(cd "$scratch/installed" && find . -type f) |
  sed -E 's|^\./(usr/share/man/.*\.[1-9])$|./\1.gz|; s|^\./usr/share/doc/kadrix/COPYING$|./usr/share/doc/kadrix/copyright|' |
  { cat; echo ./usr/share/doc/kadrix/changelog.gz; } | sort >"$scratch/expected"
dpkg-deb -c "$deb" >"$scratch/listing"
awk '$1 !~ /^d/ { print $6 }' "$scratch/listing" | sort >"$scratch/packaged"
diff "$scratch/expected" "$scratch/packaged" >"$scratch/difference" ||
  fail "files installed (<) and packaged (>) differ: $(cat "$scratch/difference")"
for f in ./usr/bin/kadrix ./usr/bin/kadrix-batch ./usr/share/man/man1/kadrix.1.gz ./usr/share/man/man1/kadrix-batch.1.gz \
         ./usr/share/bash-completion/completions/kadrix-batch ./usr/share/kadrix/help.htm \
         ./usr/share/locale/de/LC_MESSAGES/kadrix.mo; do
  grep -qxF "$f" "$scratch/packaged" || fail "not packaged: $f"
done
# Everything root's; directories and programs 0755, other files 0644.
awk '$2 != "root/root" { print "owner: " $0 }
     $1 ~ /^d/ && $1 != "drwxr-xr-x" { print "mode: " $0 }
     $1 ~ /^-/ && $6 ~ /^\.\/usr\/bin\// && $1 != "-rwxr-xr-x" { print "mode: " $0 }
     $1 ~ /^-/ && $6 !~ /^\.\/usr\/bin\// && $1 != "-rw-r--r--" { print "mode: " $0 }
     $1 !~ /^[-d]/ { print "neither file nor directory: " $0 }' "$scratch/listing" >"$scratch/wrong"
[ ! -s "$scratch/wrong" ] || fail "$(cat "$scratch/wrong")"

dpkg-deb -x "$deb" "$scratch/unpacked"
usr="$scratch/unpacked/usr"
for page in "$usr"/share/man/man1/*.gz "$usr/share/doc/kadrix/changelog.gz"; do
  gzip -t "$page" || fail "not gzip: $page"
done
cmp -s "$sources/packaging/copyright" "$usr/share/doc/kadrix/copyright" || fail "copyright is not packaging/copyright"
grep -qx "License: GPL-3+" "$usr/share/doc/kadrix/copyright" || fail "copyright names no GPL-3+"
# The changelog's latest entry is this version.
[ "$(gzip -dc "$usr/share/doc/kadrix/changelog.gz" | head -n 1 | cut -d' ' -f1-2)" = "kadrix ($version)" ] ||
  fail "the changelog's first entry is not kadrix ($version): $(gzip -dc "$usr/share/doc/kadrix/changelog.gz" | head -n 1)"
# Stripped, and still working.
for program in kadrix kadrix-batch; do
  ! readelf -S --wide "$usr/bin/$program" | grep -qE ' \.(symtab|debug_info|comment) ' || fail "not stripped: /usr/bin/$program"
done
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$usr/bin/kadrix" --version)" = "Kadrix $version" ] ||
  fail "the packaged kadrix --version does not say Kadrix $version"
[ "$("$usr/bin/kadrix-batch" --version)" = "kadrix-batch (Kadrix) $version" ] ||
  fail "the packaged kadrix-batch --version does not say kadrix-batch (Kadrix) $version"
# The packaged catalogue found beside the packaged program.
LANGUAGE=de LC_ALL=C.UTF-8 "$usr/bin/kadrix-batch" --help | grep -q "^Aufruf: kadrix-batch" ||
  fail "the packaged kadrix-batch --help is not German under LANGUAGE=de"

# lintian: no error. Its warnings and notes are printed for the log.
lintian --fail-on error --display-info --pedantic "$deb" >"$scratch/lintian" 2>&1 || fail "lintian failed or found errors"
cat "$scratch/lintian"
! grep -q "^E:" "$scratch/lintian" || fail "lintian reports errors"
exit $status
