#!/usr/bin/env bash
# Fails when a catalogue is malformed, or lacks a translation for a text the
# sources show now: each po/<lang>.po of po/LINGUAS is merged with a template
# made afresh and must then have every entry translated and none fuzzy.
#   po/check_catalogues.sh SOURCE_FOLDER SCRATCH_FOLDER VERSION BUGS_ADDRESS
set -euo pipefail

source_folder=$1
scratch=$2
version=$3
bugs_address=$4
mkdir -p "$scratch"
"$source_folder/po/make_template.sh" "$source_folder" "$scratch/kadrix.pot" "$version" "$bugs_address"

status=0
for lang in $(sed 's/#.*//' "$source_folder/po/LINGUAS"); do
  po="$source_folder/po/$lang.po"
  if ! msgfmt --check -o /dev/null "$po"; then
    echo "po/$lang.po: msgfmt --check fails"
    status=1
    continue
  fi
  msgmerge --quiet --no-fuzzy-matching -o "$scratch/$lang.po" "$po" "$scratch/kadrix.pot"
  missing=$(msgattrib --untranslated --no-obsolete "$scratch/$lang.po" | grep -c '^msgid ' || true)
  fuzzy=$(msgattrib --only-fuzzy --no-obsolete "$scratch/$lang.po" | grep -c '^msgid ' || true)
  # Each non-empty listing starts with the header entry.
  missing=$((missing > 0 ? missing - 1 : 0))
  fuzzy=$((fuzzy > 0 ? fuzzy - 1 : 0))
  if [ "$missing" -ne 0 ] || [ "$fuzzy" -ne 0 ]; then
    echo "po/$lang.po: $missing texts of the sources untranslated, $fuzzy fuzzy:"
    msgattrib --untranslated --no-obsolete --no-wrap "$scratch/$lang.po" | grep '^msgid ' | sed 1d | head -n 20
    msgattrib --only-fuzzy --no-obsolete --no-wrap "$scratch/$lang.po" | grep '^msgid ' | sed 1d | head -n 20
    echo "Update the template and the catalogues with 'cmake --build <build folder> --target update-po',"
    echo "then translate the new and fuzzy entries of po/$lang.po (remove the fuzzy mark once checked)."
    status=1
  fi
done
exit $status
