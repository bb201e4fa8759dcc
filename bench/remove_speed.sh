#!/usr/bin/env bash
# How fast recdrop removes records, each figure beside its reference on the
# same file, in the same run, on the same machine (best of ROUNDS, each on a
# fresh copy of a file of RECORDS records of 1024 bytes):
#   record 1                  vs  dd bs=1M conv=notrunc,fdatasync shifting
#                                 the rest one record down, and the cut
#   -Z 1 1000                 vs  one such dd shift of 1000 records
#   a list of 100 numbers     vs  one such dd shift from the first listed
#   spread over the file          record, by 100 records
#   record 1 on a tmux        vs  record 1 piped
#   terminal of 80 x 25
#   record 1 by recdrop.exe   vs  the dd shift and cut of record 1
#   under wine (WIN_BUILD)
# and the read and write calls strace -f -c counts for record 1 (on every
# thread of the run). Every recdrop run is checked to have left the file
# its arguments ask for. With BASELINE naming another build's folder, each
# of the first three is also timed against that build's recdrop doing the
# same, in turns (a change's cost: another move block, a flush more or
# less).
#
#   bash bench/remove_speed.sh [BUILD_DIR [RECORDS [ROUNDS [DIR]]]]
#                              (build, 100000, 3, the system's temp folder)
#   BASELINE=OTHER_BUILD_DIR   also against OTHER_BUILD_DIR/recdrop
#   WIN_BUILD=build-win        also the Windows program under wine, each run
#                              a whole start of wine (one wine server kept
#                              running for the runs, as a session keeps one)
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
records=${2:-100000}
rounds=${3:-3}
dir=$(mktemp -d "${4:-${TMPDIR:-/tmp}}/remove_speed.XXXXXX")
recdrop="$build/recdrop"
baseline=""
[ -n "${BASELINE:-}" ] && baseline="$(cd "$BASELINE" && pwd)/recdrop"
sock="$dir/tmux.sock"
win_build=""
[ -n "${WIN_BUILD:-}" ] && win_build=$(cd "$WIN_BUILD" && pwd)
cleanup() {
  tmux -S "$sock" kill-server 2>/dev/null || true
  [ -n "$win_build" ] && WINEPREFIX=$win_build/wine wineserver -k 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

size=1024
base="$dir/base"
data="$dir/2019W417.3"
# write_sample, dd_shift, ratio, the list and the timed removals.
source "$(dirname "${BASH_SOURCE[0]}")/cases.sh"
write_sample "$base"

now_ns() { date +%s%N; }

# One timed run in ms of a command on a fresh copy of the file.
time_ms() {
  cp "$base" "$data"
  sync "$data"
  local t0 t1
  t0=$(now_ns)
  "$@" >/dev/null
  t1=$(now_ns)
  echo $(( (t1 - t0) / 1000000 ))
}

# The best times of two commands (named functions), taken in turns over the
# rounds so that both see the same load of the machine: "A B".
best_pair() {
  local best_a="" best_b="" ms
  for _ in $(seq 1 "$rounds"); do
    ms=$(time_ms "$1")
    if [ -z "$best_a" ] || [ "$ms" -lt "$best_a" ]; then best_a=$ms; fi
    ms=$(time_ms "$2")
    if [ -z "$best_b" ] || [ "$ms" -lt "$best_b" ]; then best_b=$ms; fi
  done
  echo "$best_a $best_b"
}

# The record numbers a file holds, compressed to "a-b" runs.
numbers_of() {
  python3 - "$1" <<'EOF'
import sys
data = open(sys.argv[1], 'rb').read()
nums = [int(data[i:i + 20].split(b';')[0].split()[-1]) for i in range(0, len(data), 1024)]
runs, start = [], None
for i, n in enumerate(nums):
    if start is None:
        start = prev = n
    elif n != prev + 1:
        runs.append((start, prev)); start = n
    prev = n
if start is not None:
    runs.append((start, prev))
print(' '.join('%d-%d' % r if r[0] != r[1] else str(r[0]) for r in runs))
EOF
}

# recdrop with the arguments, checked to leave the records `want` names.
check_left() {
  local want=$1
  shift
  cp "$base" "$data"
  "$recdrop" "$data" "$@" >/dev/null
  local got
  got=$(numbers_of "$data")
  if [ "$got" != "$want" ]; then
    echo "remove_speed: recdrop $* left $got, not $want" >&2
    exit 1
  fi
}


row() {  # what, recdrop ms, reference, reference ms
  printf '  %-34s %8d ms   %-44s %8d ms   ratio %s\n' "$1" "$2" "$3" "$4" "$(ratio "$2" "$4")"
}

echo "recdrop on $records records of $size bytes, best of $rounds (dd, cut and sync as the reference)"

# Record 1.
check_left "2-$records" 1
read -r one one_dd <<<"$(best_pair rd_one dd_one)"
row "recdrop FILE 1" "$one" "dd bs=1M shift of 1 record + cut" "$one_dd"
against_baseline() {  # what, arguments...
  [ -n "$baseline" ] || return 0
  local what=$1
  shift
  rd_this() { "$recdrop" "$data" "${args[@]}"; }
  rd_base() { "$baseline" "$data" "${args[@]}"; }
  local args=("$@") a b
  read -r a b <<<"$(best_pair rd_this rd_base)"
  row "$what" "$a" "the same, baseline recdrop" "$b"
}
against_baseline "recdrop FILE 1" 1

# A range of 1000.
check_left "1001-$records" -Z 1 1000
read -r range range_dd <<<"$(best_pair rd_range dd_range)"
row "recdrop FILE -Z 1 1000" "$range" "dd bs=1M shift of 1000 records + cut" "$range_dd"
against_baseline "recdrop FILE -Z 1 1000" -Z 1 1000

# A list of 100 numbers spread over the file, the first at 1/200 of it.
want=$(python3 -c "
import sys
first, step, count = $first, $step, $records
gone = set(first + i * step for i in range(100))
nums = [n for n in range(1, count + 1) if n not in gone]
runs, start = [], None
for n in nums:
    if start is None: start = prev = n
    elif n != prev + 1: runs.append((start, prev)); start = n
    prev = n
runs.append((start, prev))
print(' '.join('%d-%d' % r if r[0] != r[1] else str(r[0]) for r in runs))")
check_left "$want" "${list[@]}"
read -r list_ms list_dd <<<"$(best_pair rd_list dd_list)"
row "recdrop FILE <100 numbers from $first>" "$list_ms" "dd bs=1M shift from record $first by 100 + cut" "$list_dd"
against_baseline "recdrop FILE <100 numbers from $first>" "${list[@]}"

# Record 1 on a terminal against record 1 piped, both timed by the same
# shell inside the same tmux pane.
if command -v tmux >/dev/null; then
  term_best=""
  pipe_best=""
  for _ in $(seq 1 "$rounds"); do
    for how in term pipe; do
      cp "$base" "$data"
      sync "$data"
      out="$dir/$how.ms"
      rm -f "$out"
      if [ "$how" = term ]; then run="\"$recdrop\" \"$data\" 1"; else run="\"$recdrop\" \"$data\" 1 | cat >/dev/null"; fi
      tmux -S "$sock" new-session -d -x 80 -y 25 \
        "bash -c 't0=\$(date +%s%N); $run; t1=\$(date +%s%N); echo \$(( (t1 - t0) / 1000000 )) >\"$out.tmp\"; mv \"$out.tmp\" \"$out\"'"
      for _ in $(seq 1 600); do [ -f "$out" ] && break; sleep 0.1; done
      tmux -S "$sock" kill-server 2>/dev/null || true
      ms=$(cat "$out")
      if [ "$how" = term ]; then
        if [ -z "$term_best" ] || [ "$ms" -lt "$term_best" ]; then term_best=$ms; fi
      else
        if [ -z "$pipe_best" ] || [ "$ms" -lt "$pipe_best" ]; then pipe_best=$ms; fi
      fi
    done
  done
  row "recdrop FILE 1 on a tmux terminal" "$term_best" "recdrop FILE 1 | cat, in the same pane" "$pipe_best"
fi

# Record 1 by the Windows program under wine.
if [ -n "$win_build" ]; then
  WINEPREFIX=$win_build/wine wineserver -p </dev/null >/dev/null 2>&1 || true
  rd_wine() { (cd "$dir" && "$win_build/wine-run" "$win_build/recdrop.exe" 2019W417.3 1); }
  cp "$base" "$data"
  rd_wine >/dev/null
  got=$(numbers_of "$data")
  [ "$got" = "2-$records" ] || { echo "remove_speed: recdrop.exe left $got" >&2; exit 1; }
  read -r wine_ms wine_dd <<<"$(best_pair rd_wine dd_one)"
  row "recdrop.exe FILE 1 under wine" "$wine_ms" "dd bs=1M shift of 1 record + cut" "$wine_dd"
fi

# System calls of record 1.
if command -v strace >/dev/null; then
  cp "$base" "$data"
  strace -f -c -o "$dir/calls" "$recdrop" "$data" 1 >/dev/null
  count_of() { awk -v c="$1" '$NF == c { print $4 }' "$dir/calls"; }
  echo "  strace -f -c recdrop FILE 1: pread64 $(count_of pread64 || true), pwrite64 $(count_of pwrite64 || true)," \
       "read $(count_of read || true), write $(count_of write || true) calls"
fi
