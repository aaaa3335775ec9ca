#!/usr/bin/env bash
# The built program's command line without a display: --help and --version, exactly
# and only as the first argument, print to standard output and exit 0; any other
# first argument is a file name, so the program goes on to look for a display.
# Usage: command_line_test.sh <kadrix executable> <version>
set -uo pipefail
kadrix=$1 version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
fail() { echo "$*"; status=1; }

# Runs kadrix with no display; its standard output and error go to out and err.
run() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$kadrix" "$@" >"$scratch/out" 2>"$scratch/err"
  code=$? out=$(cat "$scratch/out") err=$(cat "$scratch/err")
}

run --version
[ $code -eq 0 ] || fail "--version: exit $code"
[ "$out" = "Kadrix $version" ] || fail "--version printed: $out"
[ -z "$err" ] || fail "--version wrote to standard error: $err"

run --help
[ $code -eq 0 ] || fail "--help: exit $code"
[ "$(head -n1 <<<"$out")" = "Usage: kadrix [picture]" ] || fail "--help printed: $out"
grep -q -- "--version  print the version" <<<"$out" || fail "--help does not name --version: $out"
[ -z "$err" ] || fail "--help wrote to standard error: $err"

# Words that only look like the options, and the options after a file name, are
# file names: the program needs a display for them and says it has none.
for args in "--helpme" "--version2" "-x" "-help" "--HELP" "photo.jpg --help" "photo.jpg --version"; do
  # shellcheck disable=SC2086  # the words of args are separate arguments
  run $args
  [ $code -eq 1 ] || fail "$args: exit $code"
  [ -z "$out" ] || fail "$args printed: $out"
  grep -q "no display" <<<"$err" || fail "$args: $err"
done

# Output that cannot be written is a failure.
if [ -w /dev/full ]; then
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$kadrix" --version >/dev/full 2>/dev/null &&
    fail "--version into a full device exited 0"
fi
exit $status
