#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR under prefix /usr and checks what a
# desktop needs: every file in its place, the help page where the installed
# program looks for it, the desktop entry and AppStream metadata valid, the
# licence named in the metadata and its text beside the documentation, one
# version and release date in the metadata, the manual pages and the programs
# (kadrix and kadrix-batch, which links no Qt),
# and the settings and AutoSave files kept out of the installed bin/.
# Usage: install_test.sh <build folder> <app id> <data folder from the program's folder>
#                        <installed_settings_check executable>
set -euo pipefail
build=$1 id=$2 data_from_program=$3 check=$4
sources=$(cd "$(dirname "$0")/../.." && pwd)
stage="$build/install-test"
rm -rf "$stage"
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
usr="$stage/usr"

status=0
for f in bin/kadrix bin/kadrix-batch share/man/man1/kadrix-batch.1 share/kadrix/help.htm "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
         share/icons/hicolor/scalable/apps/kadrix.svg share/man/man1/kadrix.1 share/doc/kadrix/COPYING \
         share/bash-completion/completions/kadrix-batch; do
  [ -f "$usr/$f" ] || { echo "missing: /usr/$f"; status=1; }
done
for size in 16 24 32 48 64 128 256; do
  png="$usr/share/icons/hicolor/${size}x${size}/apps/kadrix.png"
  # A PNG's width and height are the big-endian words at bytes 16 and 20.
  [ "$(od -An -tx1 -j16 -N8 "$png" 2>/dev/null | tr -d ' \n')" = "$(printf '%08x%08x' "$size" "$size")" ] ||
    { echo "not a ${size} x ${size} PNG: $png"; status=1; }
done
for program in kadrix kadrix-batch; do
  [ -x "$usr/bin/$program" ] || { echo "not executable: /usr/bin/$program"; status=1; }
done
# The batch command is toolkit-free: it must run where Qt is not installed.
! ldd "$usr/bin/kadrix-batch" | grep -i "libQt" || { echo "kadrix-batch links Qt"; status=1; }
# "View help..." takes the page from the program's folder and this relative path.
[ -f "$usr/bin/$data_from_program/help.htm" ] || { echo "help page not at bin/$data_from_program"; status=1; }

desktop-file-validate "$usr/share/applications/$id.desktop" || status=1
grep -qx "Exec=kadrix %f" "$usr/share/applications/$id.desktop" || { echo "Exec line"; status=1; }
grep -qx "Icon=kadrix" "$usr/share/applications/$id.desktop" || { echo "Icon line"; status=1; }
appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml" || status=1
# The tree as a whole: the metadata's desktop entry and icon are there.
appstreamcli validate-tree --no-net "$usr" || status=1
grep -q "<image[^>]*>https://" "$usr/share/metainfo/$id.metainfo.xml" || { echo "screenshot not on https"; status=1; }

# The licence: named in the metadata, its full text installed with the documentation.
grep -qx "  <project_license>GPL-3.0-or-later</project_license>" "$usr/share/metainfo/$id.metainfo.xml" ||
  { echo "no project_license GPL-3.0-or-later in the metadata"; status=1; }
cmp -s "$sources/COPYING" "$usr/share/doc/kadrix/COPYING" || { echo "share/doc/kadrix/COPYING is not COPYING"; status=1; }
[ "$(sed -n '1,2s/^ *//p' "$sources/COPYING" | tr '\n' '|')" = "GNU GENERAL PUBLIC LICENSE|Version 3, 29 June 2007|" ] ||
  { echo "COPYING is not the GPL version 3"; status=1; }
# One version and one release date: the metadata's release, the manual page's
# title line and what the installed program says.
release=$(sed -n 's|.*<release version="\([^"]*\)" date="\([^"]*\)".*|\1 \2|p' "$usr/share/metainfo/$id.metainfo.xml")
version=${release% *} date=${release#* }
[[ $date =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] || { echo "release date: $release"; status=1; }
[ "$(head -n1 "$usr/share/man/man1/kadrix.1")" = ".TH KADRIX 1 $date \"Kadrix $version\" \"User Commands\"" ] ||
  { echo "manual page title: $(head -n1 "$usr/share/man/man1/kadrix.1"), release: $release"; status=1; }
[ "$(head -n1 "$usr/share/man/man1/kadrix-batch.1")" = ".TH KADRIX-BATCH 1 $date \"Kadrix $version\" \"User Commands\"" ] ||
  { echo "batch manual page title: $(head -n1 "$usr/share/man/man1/kadrix-batch.1"), release: $release"; status=1; }
! grep -n "@[A-Z_]*@" "$usr/share/man/man1/kadrix.1" "$usr/share/man/man1/kadrix-batch.1" \
    "$usr/share/metainfo/$id.metainfo.xml" ||
  { echo "unsubstituted variables"; status=1; }
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$usr/bin/kadrix" --version)" = "Kadrix $version" ] ||
  { echo "the installed program's --version does not say Kadrix $version"; status=1; }
[ "$("$usr/bin/kadrix-batch" --version)" = "kadrix-batch (Kadrix) $version" ] ||
  { echo "the installed kadrix-batch --version does not say kadrix-batch (Kadrix) $version"; status=1; }
# Its manual page reads without a warning, where man is installed.
! command -v man >/dev/null || [ -z "$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$usr/share/man/man1/kadrix-batch.1" 2>&1 >/dev/null)" ] ||
  { echo "kadrix-batch.1 has warnings"; status=1; }

# An installed program keeps set.ini in the user's config folder and auto-saves
# into the Pictures folder, even when it may write to its own folder (root may,
# and so may a user who installed under ~/.local, as here): the check program,
# run from the installed bin/, finds the settings place as main() does, starts
# the core with it, auto-saves a pasted picture and closes.
home="$stage/home" config="$stage/config"
mkdir -p "$home/Pictures" "$config"
echo 'XDG_PICTURES_DIR="$HOME/Pictures"' >"$config/user-dirs.dirs"
run="$usr/bin/${check##*/}"
cp "$check" "$run"
before=$(ls -A "$usr/bin")
if place=$(HOME="$home" XDG_CONFIG_HOME="$config" "$run"); then
  [ "$place" = "$config/kadrix/set.ini"$'\n'"$home/Pictures/" ] || { echo "settings place: $place"; status=1; }
  [ -f "$config/kadrix/set.ini" ] || { echo "no set.ini in the config folder"; status=1; }
  [ -f "$home/Pictures/Photo000.jpg" ] || { echo "no Photo000.jpg in the Pictures folder"; status=1; }
else
  echo "the settings check failed"; status=1
fi
after=$(ls -A "$usr/bin")
[ "$after" = "$before" ] || { echo "written into bin/:" $(comm -13 <(echo "$before") <(echo "$after")); status=1; }
rm "$run"
exit $status
