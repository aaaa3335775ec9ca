#!/usr/bin/env bash
# Writes the template of the catalogues, every text the program shows, from the
# sources as they are now:
#   po/make_template.sh SOURCE_FOLDER OUTPUT.pot VERSION BUGS_ADDRESS
# The texts are those given to Translated, TranslatedCount,
# Translatable and UiText in src/, and the translatable lines of the desktop entry and of
# the AppStream metadata in data/.
set -euo pipefail

source_folder=$1
output=$(realpath -m "$2")
version=$3
bugs_address=$4
cd "$source_folder"

files=$(mktemp)
trap 'rm -f "$files"' EXIT
find src \( -name '*.cpp' -o -name '*.h' -o -name '*.inl' \) -print | LC_ALL=C sort >"$files"

common=(--from-code=UTF-8 --add-location=file --package-name=Kadrix --package-version="$version"
        --msgid-bugs-address="$bugs_address" --copyright-holder="the Kadrix developers")
xgettext "${common[@]}" --language=C++ --add-comments=TRANSLATORS: \
  --keyword=Translated --keyword=TranslatedCount:1,2 --keyword=Translatable --keyword=UiText \
  --files-from="$files" --output="$output"
xgettext "${common[@]}" --join-existing --output="$output" data/example.kadrix.Kadrix.desktop
xgettext "${common[@]}" --join-existing --its=/usr/share/gettext/its/metainfo.its --output="$output" \
  data/example.kadrix.Kadrix.metainfo.xml.in
