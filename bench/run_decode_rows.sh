#!/usr/bin/env bash
# The decode figures side by side in one table, each against its goal, every
# ratio measured within this one run and every measured process on two cores
# (taskset -c 0,1):
#  - kadrix-batch -j1 cropping the benchmark photo to 240 x 320: its CPU time
#    (user + sys) over that of djpeg -dct float decoding the same photo;
#  - 12 photos of 21 to 24 megapixels to 240 x 320: kadrix-batch -j 2 against
#    vipsthumbnail --size 240x320 run two processes at a time (one thread each),
#    and kadrix-batch with its default -j against -j 2;
#  - the window's settle after a key held for 3 s at 30 a second, in decodes
#    (stepping_bench);
#  - the open command to the first paint / djpeg, baseline and progressive
#    (open_to_paint_bench);
#  - the codec's whole decode / djpeg with restart markers, without and
#    progressive, and the decode without restart markers' CPU time over that of
#    one decoder alone (jpeg_open_bench).
# The command-line figures are each the best of `runs` (5), taken in turns so
# that a noisy moment weighs on all of them alike. The photos are made when
# missing (never committed); the bench programs' own output goes to
# $build/decode-rows.log.
#   bench/run_decode_rows.sh [runs]
#   KADRIX_BENCH_BUILD=<build dir> bench/run_decode_rows.sh [runs]
set -euo pipefail
runs=${1:-5}
bench_packages="libvips-tools imagemagick libcli11-dev"
. "$(dirname "$0")/prepare.sh"
build_targets kadrix-batch jpeg_open_bench open_to_paint_bench stepping_bench

pin=(taskset -c 0,1)
log="$build/decode-rows.log"
: >"$log"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The photo again with a restart marker at every MCU row, as run_jpeg.sh makes it.
restart=${photo%.jpg}-restart.jpg
if [ ! -f "$restart" ]; then
  djpeg -dct float "$photo" | cjpeg -quality 92 -restart 1 >"$restart.part"
  mv "$restart.part" "$restart"
fi

# The 12 largest of run_batch.sh's 48 photos (21 to 24 megapixels, in 3:2 or
# 4:3, some portrait, two progressive), by the same recipe; copied from its
# folder when it has them.
photos="$build/decode-rows-photos"
if [ "$(find "$photos" -name '*.jpg' 2>/dev/null | wc -l)" -ne 12 ]; then
  rm -rf "$photos"
  mkdir -p "$photos.part"
  echo "building 12 photos of 21 to 24 megapixels in $photos" >&2
  make_photo() {
    local i=$1 photo=$2 photos=$3 batch=$4
    local name
    name=$(printf 'photo%02d.jpg' "$i")
    if [ -f "$batch/$name" ] && [ "$(find "$batch" -name '*.jpg' | wc -l)" -eq 48 ]; then
      cp "$batch/$name" "$photos/$name"
      return
    fi
    make_batch_photo "$i" "$photo" "$photos/$name"
  }
  export -f make_photo
  seq 36 47 | xargs -P2 -I{} bash -c 'make_photo "$@"' _ {} "$photo" "$photos.part" "$build/batch-photos"
  mv "$photos.part" "$photos"
fi
files=("$photos"/*.jpg)
export VIPS_CONCURRENCY=1

# "cpu wall": the CPU seconds (user + sys of the command and all it starts, from
# bash's times) and the wall seconds of one run of the command, output dropped.
measure() {
  (
    start=${EPOCHREALTIME/,/.}
    if ! "$@" >/dev/null 2>"$scratch/stderr"; then
      echo "failed: $*" >&2
      cat "$scratch/stderr" >&2
      exit 1
    fi
    end=${EPOCHREALTIME/,/.}
    # Not in a pipe: a forked times would report no children.
    times >"$scratch/times"
    awk -v a="$start" -v b="$end" '
      function seconds(t) { gsub(",", ".", t); split(t, p, "m"); sub("s", "", p[2]); return p[1] * 60 + p[2] }
      NR == 2 { printf "%.4f %.4f\n", seconds($1) + seconds($2), b - a }' "$scratch/times"
  )
}

out="$scratch/out"
mkdir -p "$out/one" "$out/j2" "$out/default" "$out/vips"
batch() { "${pin[@]}" "$build/bin/kadrix-batch" "$@"; }
one_kadrix() { batch -j1 -s 240x320 -o "$out/one" --overwrite "$photo"; }
one_djpeg() { "${pin[@]}" djpeg -dct float "$photo"; }
twelve_j2() { batch -j 2 -s 240x320 -o "$out/j2" --overwrite "${files[@]}"; }
twelve_default() { batch -s 240x320 -o "$out/default" --overwrite "${files[@]}"; }
twelve_vips() { printf '%s\n' "${files[@]}" | "${pin[@]}" xargs -P2 -n6 vipsthumbnail --size 240x320 -o "$out/vips/%s.jpg"; }

# The best CPU and the best wall time of each, over the runs, each run taking them in turn.
commands=(one_kadrix one_djpeg twelve_j2 twelve_vips twelve_default)
declare -A cpu wall
for _ in $(seq "$runs"); do
  for c in "${commands[@]}"; do
    read -r t_cpu t_wall < <(measure "$c")
    [ -n "$t_cpu" ] || { echo "no times for $c" >&2; exit 1; }
    cpu[$c]=$(awk -v t="$t_cpu" -v best="${cpu[$c]:-}" 'BEGIN { print (best == "" || t < best) ? t : best }')
    wall[$c]=$(awk -v t="$t_wall" -v best="${wall[$c]:-}" 'BEGIN { print (best == "" || t < best) ? t : best }')
  done
done
[ "$(find "$out/vips" -name '*.jpg' | wc -l)" -eq 12 ] || { echo "vipsthumbnail wrote too few files" >&2; exit 1; }
for d in one j2 default; do
  want=$([ "$d" = one ] && echo 1 || echo 12)
  [ "$(find "$out/$d" -name '*_240x320.jpg' | wc -l)" -eq "$want" ] || { echo "kadrix-batch wrote too few files in $d" >&2; exit 1; }
done
{
  echo "== command-line runs, best of $runs: cpu s, wall s"
  for c in "${commands[@]}"; do echo "$c ${cpu[$c]} ${wall[$c]}"; done
} >>"$log"

# The bench programs, their output kept in the log.
bench_run() { echo "== $*" >>"$log"; "${pin[@]}" "$@" 2>>"$log" | tee -a "$log"; }
stepping_status=0
TMPDIR="$scratch" QT_QPA_PLATFORM=offscreen bench_run "$build/bin/stepping_bench" "$photo" 12 7 >"$scratch/stepping" ||
  stepping_status=$?
QT_QPA_PLATFORM=offscreen bench_run "$build/bin/open_to_paint_bench" --runs=9 "$photo" "$progressive" >"$scratch/paint"
bench_run "$build/bin/jpeg_open_bench" --photo="$photo" --progressive="$progressive" --restart="$restart" \
  >"$scratch/decode"

# The number that follows `text` on a line of the file; the run stops when there is none.
figure() {
  local found
  found=$(awk -v text="$2" 'index($0, text) { rest = substr($0, index($0, text) + length(text)); sub(/^[^0-9.]*/, "", rest); split(rest, n, /[^0-9.]/); print n[1]; exit }' "$1")
  [ -n "$found" ] || { echo "no figure after \"$2\" in the output of $(basename "$1")" >&2; exit 1; }
  echo "$found"
}
# The milliseconds in a jpeg_open_bench ratio line's "(a ms / b ms)": field 1 or 2.
milliseconds() { grep -F "$2" "$1" | head -1 | sed -E 's/.*\(([0-9.]+) ms \/ ([0-9.]+) ms\).*/\1 \2/' | awk -v f="$3" '{ print $f }'; }

settle=$(figure "$scratch/stepping" "ratio release to final paint / one decode:")
held="release $(grep -F "held key, 3 s" "$scratch/stepping" | sed 's/.*first paint //'); one decode $(figure "$scratch/stepping" "one decode") ms"
paint_baseline=$(figure "$scratch/paint" "ratio open command to first paint / djpeg -dct float, ${photo##*/}:")
paint_progressive=$(figure "$scratch/paint" "ratio open command to first paint / djpeg -dct float, ${progressive##*/}:")
decode_restart=$(figure "$scratch/decode" "ratio CodecOpen/restart to djpeg -dct float:")
decode_baseline=$(figure "$scratch/decode" "ratio CodecOpen/baseline to djpeg -dct float:")
decode_progressive=$(figure "$scratch/decode" "ratio CodecOpen/progressive to djpeg -dct float:")
one_decoder=$(figure "$scratch/decode" "ratio CodecOpenOneDecoder/baseline to djpeg -dct float:")
cpu_line="ratio CPU CodecOpen/baseline to CodecOpenOneDecoder/baseline:"
cpu_split=$(figure "$scratch/decode" "$cpu_line")
cpu_both_ms=$(milliseconds "$scratch/decode" "$cpu_line" 1)

awk -v runs="$runs" \
  -v k1c="${cpu[one_kadrix]}" -v k1w="${wall[one_kadrix]}" -v d1c="${cpu[one_djpeg]}" -v d1w="${wall[one_djpeg]}" \
  -v j2c="${cpu[twelve_j2]}" -v j2w="${wall[twelve_j2]}" -v vc="${cpu[twelve_vips]}" -v vw="${wall[twelve_vips]}" \
  -v jdc="${cpu[twelve_default]}" -v jdw="${wall[twelve_default]}" \
  -v settle="$settle" -v held="$held" -v stepping_status="$stepping_status" \
  -v pb="$paint_baseline" -v pp="$paint_progressive" \
  -v dr="$decode_restart" -v db="$decode_baseline" -v dp="$decode_progressive" -v one="$one_decoder" \
  -v cs="$cpu_split" -v cbm="$cpu_both_ms" -v logfile="$log" '
  function row(n, what, value, goal, note) {
    printf "%-3s %-64s %7.3f  at most %-5s %-4s %s\n", n, what, value, goal, (value <= goal ? "yes" : "NO"), note
  }
  BEGIN {
    printf "%-3s %-64s %7s  %-13s %-4s %s\n", "", "figure (all on cores 0,1; ratios within this run)", "value", "goal", "met", "measured"
    row("1", "kadrix-batch -j1, one 24 MP photo to 240x320: CPU / djpeg CPU", k1c / d1c, 1.2,
        sprintf("kadrix %.3f s CPU %.3f s wall; djpeg -dct float %.3f s CPU %.3f s wall", k1c, k1w, d1c, d1w))
    row("2", "12 photos: kadrix-batch -j 2 wall / vipsthumbnail xargs -P2 wall", j2w / vw, 0.8,
        sprintf("kadrix %.2f s wall %.2f s CPU; vipsthumbnail %.2f s wall %.2f s CPU", j2w, j2c, vw, vc))
    row("3", "12 photos: kadrix-batch default -j wall / -j 2 wall", jdw / j2w, 1.05,
        sprintf("default %.2f s wall %.2f s CPU; -j 2 %.2f s wall %.2f s CPU", jdw, jdc, j2w, j2c))
    row("4", "window: settle after 90 key presses at 30/s, in decodes", settle, 0.8,
        held (stepping_status ? sprintf("; stepping_bench exited with %d", stepping_status) : ""))
    row("5a", "open to first paint / djpeg, baseline photo", pb, 0.35, "")
    row("5b", "open to first paint / djpeg, progressive photo", pp, 0.35, "")
    row("6a", "whole decode / djpeg, with restart markers", dr, 0.55, "")
    row("6b", "whole decode / djpeg, without restart markers", db, 0.8, sprintf("one decoder alone: %.3f", one))
    row("6c", "whole decode / djpeg, progressive", dp, 0.55, "")
    row("6m", "moonshot: decode without restart markers, wall / djpeg", db, 0.5, "")
    row("", "moonshot: its CPU / one decoder alone CPU", cs, 1.1,
        sprintf("its CPU %.1f ms; djpeg process (row 1) %.1f ms CPU: ratio %.3f", cbm, d1c * 1e3, cbm / (d1c * 1e3)))
    printf "(command lines best of %d runs; the bench programs medians, their output in %s)\n", runs, logfile
  }'
