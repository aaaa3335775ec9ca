#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR under prefix /usr and checks what a
# desktop needs: every file in its place, the help page where the installed
# program looks for it, and the desktop entry and AppStream metadata valid.
# Usage: install_test.sh <build folder> <app id> <data folder from the program's folder>
set -euo pipefail
build=$1 id=$2 data_from_program=$3
stage="$build/install-test"
rm -rf "$stage"
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
usr="$stage/usr"

status=0
for f in bin/kadrix share/kadrix/help.htm "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
         share/icons/hicolor/scalable/apps/kadrix.svg share/man/man1/kadrix.1; do
  [ -f "$usr/$f" ] || { echo "missing: /usr/$f"; status=1; }
done
for size in 16 24 32 48 64 128 256; do
  png="$usr/share/icons/hicolor/${size}x${size}/apps/kadrix.png"
  # A PNG's width and height are the big-endian words at bytes 16 and 20.
  [ "$(od -An -tx1 -j16 -N8 "$png" 2>/dev/null | tr -d ' \n')" = "$(printf '%08x%08x' "$size" "$size")" ] ||
    { echo "not a ${size} x ${size} PNG: $png"; status=1; }
done
[ -x "$usr/bin/kadrix" ] || { echo "not executable: /usr/bin/kadrix"; status=1; }
# "View help..." takes the page from the program's folder and this relative path.
[ -f "$usr/bin/$data_from_program/help.htm" ] || { echo "help page not at bin/$data_from_program"; status=1; }

desktop-file-validate "$usr/share/applications/$id.desktop" || status=1
grep -qx "Exec=kadrix %f" "$usr/share/applications/$id.desktop" || { echo "Exec line"; status=1; }
grep -qx "Icon=kadrix" "$usr/share/applications/$id.desktop" || { echo "Icon line"; status=1; }
appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml" || status=1
# The tree as a whole: the metadata's desktop entry and icon are there.
appstreamcli validate-tree --no-net "$usr" || status=1
grep -q "<image[^>]*>https://" "$usr/share/metainfo/$id.metainfo.xml" || { echo "screenshot not on https"; status=1; }
exit $status
