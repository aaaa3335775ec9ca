#!/usr/bin/env bash
# The bash completion of kadrix-batch, sourced into a plain bash: its options
# after a dash, the anchors after -a, folders after -o, and picture files and
# folders for the inputs.
#   completion_test.sh <kadrix-batch.bash>
set -uo pipefail
source "$1"
status=0

# The completions of the last word of a command line, one a line, sorted.
completions() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _kadrix_batch
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}

expect() {
    local what=$1 wanted=$2 got=$3
    if [ "$got" != "$wanted" ]; then
        echo "$what: wanted [$wanted], got [$got]"
        status=1
    fi
}

expect "options after --o" "--output
--overwrite" "$(completions kadrix-batch --o)"
[ "$(completions kadrix-batch - | wc -l)" -eq 16 ] || { echo "options after -: $(completions kadrix-batch - | tr '\n' ' ')"; status=1; }
expect "anchors after -a top-" "top-left
top-right" "$(completions kadrix-batch -s 240x320 -a top-)"
expect "qualities after -q 1" "1
10" "$(completions kadrix-batch -q 1)"

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
mkdir "holiday shots" output
touch beach.jpg Beach.PNG notes.txt "sea view.webp" build.log
expect "inputs" "Beach.PNG
beach.jpg
holiday shots
output
sea view.webp" "$(completions kadrix-batch -s 240x320 "")"
expect "folders after -o" "holiday shots
output" "$(completions kadrix-batch -o "")"
exit $status
