#!/usr/bin/env bash
# How fast recdrop removes records on a share: on latencyfs (the test
# kit's FUSE passthrough, which waits LATENCY_US microseconds in every
# request, as a file server's round trip would), once with no cache in
# front (direct I/O) and once with the kernel's page cache in front. Each
# shape of bench/cases.sh is timed by recdrop, by bench/limit (the same
# moves at their limit: reads of up to 1 MiB taking short removed runs
# along, 1 MiB writes aligned on the new place, flush, cut, flush, a
# whole-file lock, no journal) and by dd moving the same bytes (or
# truncate for a cut alone), in turns over ROUNDS rounds, each run on a
# fresh copy of the file on the server's disk: best and median of each,
# recdrop / limit and recdrop / dd, and the requests that reached the share
# in one run of each (reads / writes / all requests: with the flushes,
# cuts, locks, opens, attribute look-ups and the rest). recdrop's file is
# checked against the file the removal must leave, limit's against
# recdrop's (cmp).
#
#   bash bench/share_speed.sh [BUILD_DIR [RECORDS [ROUNDS [LATENCY_US]]]]
#                             (build, 100000, 5, 1000)
#   SHARE_MODES="direct_io cached"  the modes to measure, in this order
#   DIRECT_SHAPES="close apart spread10k last one10k one one1m range list"
#   CACHED_SHAPES="close spread1m one one1m range list"
#                                   the shapes of each mode, in this order
#   JOURNAL_ROUNDS=N                also the journal's cost in each mode:
#                                   build/bench/journal_bench on the
#                                   mount, N removals with it and without
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
records=${2:-100000}
rounds=${3:-5}
latency_us=${4:-1000}
modes=${SHARE_MODES:-direct_io cached}
direct_shapes=${DIRECT_SHAPES:-close apart spread10k last one10k one one1m range list}
cached_shapes=${CACHED_SHAPES:-close spread1m one one1m range list}
recdrop="$build/recdrop"
limit="$build/bench/limit"
latencyfs="$build/support/latencyfs"
size=1024

skip() { echo "share_speed: skipped: $*"; exit 0; }
[ -x "$limit" ] || { echo "share_speed: no $limit (build with -DRD_BENCH=ON)" >&2; exit 1; }
[ -x "$latencyfs" ] || skip "no $latencyfs (libfuse3-dev was missing when $build was configured)"
[ -c /dev/fuse ] || skip "no /dev/fuse on this machine"
command -v fusermount3 >/dev/null || skip "fusermount3 is not installed (Debian package fuse3)"

dir=$(mktemp -d "${TMPDIR:-/tmp}/share_speed.XXXXXX")
backing="$dir/backing"
mnt="$dir/share"
mkdir "$backing" "$mnt"
fs_pid=""

cleanup() {
  unmount
  rm -rf "$dir"
}
trap cleanup EXIT

data=2019W417.3
# write_sample, the shapes, dd_shift, ratio, ms, stats, mount_share, unmount.
source "$(dirname "${BASH_SOURCE[0]}")/cases.sh"

# The sample file of a size, made once on this side.
base_of() {
  local base="$dir/base.$1"
  [ -f "$base" ] || write_sample "$base" "$1"
  echo "$base"
}

# A fresh copy on the server's disk, written out there, so that the run
# alone reaches the share and nothing of the copy is flushed in its time.
fresh() {  # BASE
  cp "$1" "$backing/$data"
  sync "$backing/$data"
}

now_ns() { date +%s%N; }

# Requests since the last reset: "READS WRITES ALL".
requests() {
  awk '$1 == "read" { r = $2 } $1 == "write" { w = $2 }
       $1 !~ /_bytes$/ { all += $2 } END { print r, w, all }' "$mnt/.latencyfs"
}

# One timed run of a command (a function) on a fresh copy, in the share's
# folder: "MICROSECONDS READS WRITES ALL".
time_us() {  # BASE FUNCTION
  fresh "$1"
  : >"$mnt/.latencyfs"
  local t0 t1
  t0=$(now_ns)
  (cd "$mnt" && "$2") >/dev/null
  t1=$(now_ns)
  echo $(( (t1 - t0) / 1000 )) "$(requests)"
}


fail() { echo "share_speed: $*" >&2; exit 1; }

# The commands timed in turns over the rounds: for each, a line of its
# times, then a line of the requests of its last run.
in_turns() {  # BASE FUNCTION...
  local base=$1 i c out
  shift
  local -a times=() reqs=()
  for c in "$@"; do times+=(""); reqs+=(""); done
  for _ in $(seq 1 "$rounds"); do
    i=0
    for c in "$@"; do
      out=$(time_us "$base" "$c")
      times[$i]+=" ${out%% *}"
      reqs[$i]=${out#* }
      i=$(( i + 1 ))
    done
  done
  for i in "${!times[@]}"; do echo "${times[$i]}"; echo "${reqs[$i]}"; done
}

# recdrop's file through the share checked against the file the removal
# must leave, limit's against recdrop's.
check_shape() {  # BASE
  expected_without "$1" "$dir/expected" $(shape_numbers)
  fresh "$1"
  (cd "$mnt" && shape_recdrop) >/dev/null
  cmp -s "$backing/$data" "$dir/expected" ||
    fail "recdrop ${S_ARGS[*]:0:4}... through the share did not leave the expected file"
  fresh "$1"
  (cd "$mnt" && shape_limit) >/dev/null
  cmp -s "$backing/$data" "$dir/expected" ||
    fail "limit ${S_ARGS[*]:0:4}... through the share did not leave recdrop's file"
  rm -f "$dir/expected"
}

measure_shape() {  # NAME
  shape "$1"
  local base t_rd r_rd t_lim r_lim t_ref r_ref
  base=$(base_of "$S_RECORDS")
  check_shape "$base"
  { read -r t_rd; read -r r_rd; read -r t_lim; read -r r_lim; read -r t_ref; read -r r_ref; } \
    < <(in_turns "$base" shape_recdrop shape_limit shape_ref)
  local rd_best rd_med lim_best lim_med ref_best ref_med
  read -r rd_best rd_med _ <<<"$(stats $t_rd)"
  read -r lim_best lim_med _ <<<"$(stats $t_lim)"
  read -r ref_best ref_med _ <<<"$(stats $t_ref)"
  printf '  %-38s recdrop %7s / %7s ms   limit %7s / %7s ms   %-28s %7s / %7s ms\n' \
    "$S_WHAT" "$(ms "$rd_best")" "$(ms "$rd_med")" "$(ms "$lim_best")" "$(ms "$lim_med")" \
    "$S_REF" "$(ms "$ref_best")" "$(ms "$ref_med")"
  printf '  %-38s recdrop / limit %s (median %s)   recdrop / %s %s (median %s)   requests (reads / writes / all): recdrop %s, limit %s, %s %s\n' "" \
    "$(ratio "$rd_best" "$lim_best")" "$(ratio "$rd_med" "$lim_med")" "${S_REF%% *}" \
    "$(ratio "$rd_best" "$ref_best")" "$(ratio "$rd_med" "$ref_med")" \
    "$(tr ' ' / <<<"$r_rd")" "$(tr ' ' / <<<"$r_lim")" "${S_REF%% *}" "$(tr ' ' / <<<"$r_ref")"
}

echo "recdrop on a share of latencyfs, $latency_us us per request, records of $size bytes," \
     "best / median of $rounds rounds in turns (limit: bench/limit; dd bs=1M moving the same bytes + cut, or truncate)"
for mode in $modes; do
  mount_share "$mode"
  echo "$mode:"
  if [ "$mode" = direct_io ]; then mode_shapes=$direct_shapes; else mode_shapes=$cached_shapes; fi
  for name in $mode_shapes; do measure_shape "$name"; done
  if [ -n "${JOURNAL_ROUNDS:-}" ]; then
    rm -f "$backing/$data"
    "$build/bench/journal_bench" "$mnt" "$records" "$JOURNAL_ROUNDS" | sed 's/^/  /'
  fi
  unmount
done
