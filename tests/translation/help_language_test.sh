#!/usr/bin/env bash
# kadrix --help and kadrix-batch --help in German under LANGUAGE=de, and as today
# in English under LANGUAGE=en, with the C.UTF-8 locale every Debian has.
#   help_language_test.sh KADRIX KADRIX_BATCH
set -u
kadrix=$1
batch=$2
status=0

expect() {  # what, command output, text it must hold
  if ! grep -qF -- "$3" <<<"$2"; then
    echo "$1: no line with \"$3\" in:"
    echo "$2"
    status=1
  fi
}

german_batch=$(LANGUAGE=de LC_ALL=C.UTF-8 "$batch" --help)
expect "kadrix-batch --help, German" "$german_batch" "Aufruf: kadrix-batch [OPTIONEN] inputs..."
expect "kadrix-batch --help, German" "$german_batch" "Optionen:"
expect "kadrix-batch --help, German" "$german_batch" "Eine Zielgröße BREITExHÖHE; für weitere Größen wiederholen"
expect "kadrix-batch --help, German" "$german_batch" "Diese Hilfe ausgeben und beenden"
expect "kadrix-batch --help, German" "$german_batch" "Platzhalter für --name"
german_error=$(LANGUAGE=de LC_ALL=C.UTF-8 "$batch" -s 0x1 x.jpg 2>&1)
expect "kadrix-batch with a bad size, German" "$german_error" "Größe „0x1“: geben Sie BREITExHÖHE an, jede Seite 1 bis"
expect "kadrix-batch with a bad size, German" "$german_error" "Die Optionen zeigt kadrix-batch --help."

english_batch=$(LANGUAGE=en LC_ALL=C.UTF-8 "$batch" --help)
expect "kadrix-batch --help, English" "$english_batch" "Usage: kadrix-batch [OPTIONS] inputs..."
expect "kadrix-batch --help, English" "$english_batch" "Options:"
expect "kadrix-batch --help, English" "$english_batch" "A target size WIDTHxHEIGHT; repeat for more sizes"
if [ "$(LANGUAGE=en LC_ALL=C.UTF-8 "$batch" --help)" != "$(LC_ALL=C "$batch" --help)" ]; then
  echo "kadrix-batch --help differs between LANGUAGE=en and the C locale"
  status=1
fi

expect "kadrix --help, German" "$(LANGUAGE=de LC_ALL=C.UTF-8 "$kadrix" --help)" "Aufruf: kadrix [Bild]"
expect "kadrix --help, English" "$(LANGUAGE=en LC_ALL=C.UTF-8 "$kadrix" --help)" "Usage: kadrix [picture]"
exit $status
