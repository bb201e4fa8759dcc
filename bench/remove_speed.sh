#!/usr/bin/env bash
# How fast recdrop removes records on a local disk, each figure beside its
# references on the same file, in the same run, on the same machine: the
# shapes of bench/cases.sh (SHAPES), each timed by recdrop, by bench/limit
# (the same moves at their limit) and by dd moving the same bytes (or
# truncate for a cut alone), in turns over ROUNDS rounds, each run on a
# fresh copy of the file: best and median of each, recdrop / limit and
# recdrop / dd, and the requests of one run of each (strace -f -c: the
# reads and writes of the file, and every system call). recdrop's file is
# checked against the file the removal must leave, limit's against
# recdrop's (cmp). Then:
#   peak memory (RSS) of recdrop FILE 1 at each of RSS_RECORDS records,
#   beside limit's;
#   the spread of record 1 of RECORDS over SPREAD_ROUNDS alternating runs
#   of recdrop and dd: median and 90th percentile of each;
#   record 1 on a tmux terminal of 80 x 25 against record 1 piped;
#   with BASELINE naming another build's folder, the shapes timed against
#   that build's recdrop in turns (a change's cost);
#   with WIN_BUILD, recdrop.exe under wine against limit.exe --plain (a
#   plain ReadFile/WriteFile loop in 1 MiB blocks) under the same wine
#   server, for WIN_SHAPES, and the start of recdrop.exe --version against
#   that of a program that does nothing (empty.exe), over START_ROUNDS
#   alternating runs. Each run is a whole start of wine (one wine server
#   kept running, as a session keeps one).
#
#   bash bench/remove_speed.sh [BUILD_DIR [RECORDS [ROUNDS [DIR]]]]
#                              (build, 100000, 5, the system's temp folder)
#   SHAPES="one range list close one1m"  the shapes, in this order
#   RSS_RECORDS="100000 4000000"          the sizes of the memory figure ("" none)
#   SPREAD_ROUNDS=21                      the runs of the spread ("0": none)
#   BASELINE=OTHER_BUILD_DIR              also against OTHER_BUILD_DIR/recdrop
#   WIN_BUILD=build-win                   also the Windows program under wine
#   WIN_SHAPES="one one1m close"          its shapes
#   START_ROUNDS=21                       the runs of its start
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
records=${2:-100000}
rounds=${3:-5}
dir=$(mktemp -d "${4:-${TMPDIR:-/tmp}}/remove_speed.XXXXXX")
shapes=${SHAPES:-one range list close one1m}
rss_records=${RSS_RECORDS-100000 4000000}
spread_rounds=${SPREAD_ROUNDS:-21}
win_shapes=${WIN_SHAPES:-one one1m close}
start_rounds=${START_ROUNDS:-21}
recdrop="$build/recdrop"
limit="$build/bench/limit"
[ -x "$limit" ] || { echo "remove_speed: no $limit (build with -DRD_BENCH=ON)" >&2; exit 1; }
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
data="$dir/2019W417.3"
# write_sample, the shapes, dd_shift, ratio, ms, stats.
source "$(dirname "${BASH_SOURCE[0]}")/cases.sh"

# The sample file of a size, made once.
base_of() {
  local base="$dir/base.$1"
  [ -f "$base" ] || write_sample "$base" "$1"
  echo "$base"
}

now_ns() { date +%s%N; }

# One timed run in microseconds of a command on a fresh copy of BASE.
time_us() {  # BASE COMMAND...
  local base=$1
  shift
  cp "$base" "$data"
  sync "$data"
  local t0 t1
  t0=$(now_ns)
  "$@" >/dev/null
  t1=$(now_ns)
  echo $(( (t1 - t0) / 1000 ))
}

# Microseconds as milliseconds with a tenth.

# The commands (functions) timed in turns over `rounds` rounds on fresh
# copies of BASE; each command's times, a line each.
in_turns() {  # BASE ROUNDS COMMAND...
  local base=$1 n=$2 i c
  shift 2
  local -a times=()
  for c in "$@"; do times+=(""); done
  for _ in $(seq 1 "$n"); do
    i=0
    for c in "$@"; do
      times[$i]+=" $(time_us "$base" "$c")"
      i=$(( i + 1 ))
    done
  done
  for i in "${!times[@]}"; do echo "${times[$i]}"; done
}

# The requests of one run of a shape's command (a function) on a fresh
# copy, on every thread of each program it starts: "READS WRITES FILE
# OTHER CALLS", the reads and the writes of the data file, every system
# call on it (by its descriptor or its name: the reads and writes, locks,
# lengths, flushes, the cut, the open and close), those on the other files
# of its folder (a journal) and every system call at all.
traced_n=0
traced() {
  traced_n=$(( traced_n + 1 ))
  strace -f -y -qq -s 512 -o "$dir/calls.$traced_n" "$@"
}
requests_of() {  # BASE FUNCTION
  command -v strace >/dev/null || { echo "- - - - -"; return; }
  cp "$1" "$data"
  rm -f "$dir"/calls.*
  under=(traced)
  "$2" >/dev/null
  under=()
  awk -v fd="<$data>" -v name="\"$data\"" -v folder="$dir/" '
    /<\.\.\. / || /^[0-9]+ +(\+\+\+|---) / { next }
    { calls++ }
    / execve\(/ { next }
    index($0, fd) || index($0, name) { file++ }
    !(index($0, fd) || index($0, name)) && (index($0, "<" folder) || index($0, "\"" folder)) { other++ }
    index($0, fd) && / (read|pread64|readv|preadv2?)\([0-9]+</ { r++ }
    index($0, fd) && / (write|pwrite64|writev|pwritev2?)\([0-9]+</ { w++ }
    END { print r + 0, w + 0, file + 0, other + 0, calls + 0 }' "$dir"/calls.*
}

fail() { echo "remove_speed: $*" >&2; exit 1; }

# recdrop's file checked against the file the removal must leave, limit's
# against recdrop's.
check_shape() {  # BASE
  expected_without "$1" "$dir/expected" $(shape_numbers)
  cp "$1" "$data"
  shape_recdrop >/dev/null
  cmp -s "$data" "$dir/expected" || fail "recdrop ${S_ARGS[*]:0:4}... did not leave the expected file"
  mv "$data" "$dir/by_recdrop"
  cp "$1" "$data"
  shape_limit >/dev/null
  cmp -s "$data" "$dir/by_recdrop" || fail "limit ${S_ARGS[*]:0:4}... did not leave recdrop's file"
  rm -f "$dir/by_recdrop" "$dir/expected"
}

echo "recdrop on a local disk, records of $size bytes, best / median of $rounds rounds in turns" \
     "(limit: bench/limit, the same moves at their limit; dd bs=1M moving the same bytes + cut, or truncate)"
for name in $shapes; do
  shape "$name"
  base=$(base_of "$S_RECORDS")
  check_shape "$base"
  { read -r t_rd; read -r t_lim; read -r t_ref; } < <(in_turns "$base" "$rounds" shape_recdrop shape_limit shape_ref)
  read -r rd_best rd_med _ <<<"$(stats $t_rd)"
  read -r lim_best lim_med _ <<<"$(stats $t_lim)"
  read -r ref_best ref_med _ <<<"$(stats $t_ref)"
  printf '  %-40s recdrop %7s / %7s ms   limit %7s / %7s ms   %-28s %7s / %7s ms\n' \
    "$S_WHAT" "$(ms "$rd_best")" "$(ms "$rd_med")" "$(ms "$lim_best")" "$(ms "$lim_med")" \
    "$S_REF" "$(ms "$ref_best")" "$(ms "$ref_med")"
  printf '  %-40s recdrop / limit %s (median %s)   recdrop / %s %s (median %s)\n' "" \
    "$(ratio "$rd_best" "$lim_best")" "$(ratio "$rd_med" "$lim_med")" "${S_REF%% *}" \
    "$(ratio "$rd_best" "$ref_best")" "$(ratio "$rd_med" "$ref_med")"
  printf '  %-40s requests (reads / writes / calls on the file / on other files there / system calls): recdrop %s, limit %s, %s %s\n' "" \
    "$(requests_of "$base" shape_recdrop | tr ' ' /)" "$(requests_of "$base" shape_limit | tr ' ' /)" \
    "${S_REF%% *}" "$(requests_of "$base" shape_ref | tr ' ' /)"
  if [ -n "$baseline" ]; then
    shape_base() { "$baseline" "$data" "${S_ARGS[@]}"; }
    { read -r t_rd; read -r t_base; } < <(in_turns "$base" "$rounds" shape_recdrop shape_base)
    read -r rd_best rd_med _ <<<"$(stats $t_rd)"
    read -r b_best b_med _ <<<"$(stats $t_base)"
    printf '  %-40s recdrop %7s / %7s ms   baseline %7s / %7s ms   ratio %s (median %s)\n' "" \
      "$(ms "$rd_best")" "$(ms "$rd_med")" "$(ms "$b_best")" "$(ms "$b_med")" \
      "$(ratio "$rd_best" "$b_best")" "$(ratio "$rd_med" "$b_med")"
  fi
done

# Peak memory: the largest resident set of one run, as GNU time tells it
# (the child it starts from its own small process; a larger starter's
# memory would count as the child's).
peak_kib() {
  [ -x /usr/bin/time ] || { echo 0; return; }
  /usr/bin/time -f %M -o "$dir/peak" "$@" >/dev/null
  cat "$dir/peak"
}
[ -x /usr/bin/time ] || [ -z "$rss_records" ] ||
  { echo "  peak RSS: skipped: no /usr/bin/time (Debian package time)"; rss_records=""; }
for n in $rss_records; do
  write_sample "$dir/big" "$n"
  rd_kib=$(peak_kib "$recdrop" "$dir/big" 1)
  lim_kib=$(peak_kib "$limit" "$dir/big" 1)
  printf '  peak RSS of FILE 1 at %8d records: recdrop %6d KiB, limit %6d KiB\n' "$n" "$rd_kib" "$lim_kib"
  rm -f "$dir/big"
done

# The spread of record 1, recdrop and dd in turns.
if [ "$spread_rounds" -gt 0 ]; then
  shape one
  base=$(base_of "$S_RECORDS")
  { read -r t_rd; read -r t_ref; } < <(in_turns "$base" "$spread_rounds" shape_recdrop shape_ref)
  read -r rd_best rd_med rd_p90 <<<"$(stats $t_rd)"
  read -r dd_best dd_med dd_p90 <<<"$(stats $t_ref)"
  printf '  spread of record 1 of %d, %d runs in turns: recdrop best %s median %s p90 %s ms, dd best %s median %s p90 %s ms\n' \
    "$S_RECORDS" "$spread_rounds" "$(ms "$rd_best")" "$(ms "$rd_med")" "$(ms "$rd_p90")" \
    "$(ms "$dd_best")" "$(ms "$dd_med")" "$(ms "$dd_p90")"
  printf '  %-40s median recdrop / dd %s, p90 recdrop / dd p90 %s\n' "" \
    "$(ratio "$rd_med" "$dd_med")" "$(ratio "$rd_p90" "$dd_p90")"
fi

# Record 1 on a terminal against record 1 piped, both timed by the same
# shell inside the same tmux pane.
if command -v tmux >/dev/null; then
  base=$(base_of "$records")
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
  printf '  %-40s %5d ms   %-38s %5d ms   ratio %s\n' "recdrop FILE 1 on a tmux terminal" \
    "$term_best" "recdrop FILE 1 | cat, in the same pane" "$pipe_best" "$(ratio "$term_best" "$pipe_best")"
fi

# The Windows program under wine, against the plain loop and the empty
# program under the same wine server.
if [ -n "$win_build" ]; then
  win_limit=$win_build/bench/limit.exe
  win_empty=$win_build/bench/empty.exe
  if [ ! -f "$win_limit" ] || [ ! -f "$win_empty" ]; then
    echo "  recdrop.exe under wine: skipped: no $win_limit or $win_empty (configure $win_build with -DRD_BENCH=ON)"
    exit 0
  fi
  WINEPREFIX=$win_build/wine wineserver -p </dev/null >/dev/null 2>&1 || true
  wine_run=$win_build/wine-run
  win_rd() { (cd "$dir" && "$wine_run" "$win_build/recdrop.exe" 2019W417.3 "${S_ARGS[@]}"); }
  win_lim() { (cd "$dir" && "$wine_run" "$win_limit" 2019W417.3 "${S_ARGS[@]}" --plain); }
  echo "recdrop.exe under wine (one wine server), best / median of $rounds rounds in turns, against" \
       "limit.exe --plain (ReadFile/WriteFile, 1 MiB blocks, one at a time)"
  for name in $win_shapes; do
    shape "$name"
    base=$(base_of "$S_RECORDS")
    cp "$base" "$data"
    win_rd >/dev/null
    mv "$data" "$dir/by_recdrop"
    cp "$base" "$data"
    shape_recdrop >/dev/null
    cmp -s "$data" "$dir/by_recdrop" || fail "recdrop.exe ${S_ARGS[*]:0:4}... did not leave recdrop's file"
    cp "$base" "$data"
    win_lim >/dev/null
    cmp -s "$data" "$dir/by_recdrop" || fail "limit.exe ${S_ARGS[*]:0:4}... did not leave recdrop's file"
    rm -f "$dir/by_recdrop"
    { read -r t_rd; read -r t_lim; } < <(in_turns "$base" "$rounds" win_rd win_lim)
    read -r rd_best rd_med _ <<<"$(stats $t_rd)"
    read -r lim_best lim_med _ <<<"$(stats $t_lim)"
    printf '  %-40s recdrop.exe %7s / %7s ms   limit.exe %7s / %7s ms   ratio %s (median %s)\n' \
      "$S_WHAT" "$(ms "$rd_best")" "$(ms "$rd_med")" "$(ms "$lim_best")" "$(ms "$lim_med")" \
      "$(ratio "$rd_best" "$lim_best")" "$(ratio "$rd_med" "$lim_med")"
  done
  start_rd() { "$wine_run" "$win_build/recdrop.exe" --version; }
  start_empty() { "$wine_run" "$win_empty"; }
  base=$(base_of 1)
  { read -r t_rd; read -r t_empty; } < <(in_turns "$base" "$start_rounds" start_rd start_empty)
  read -r rd_best rd_med _ <<<"$(stats $t_rd)"
  read -r e_best e_med _ <<<"$(stats $t_empty)"
  printf '  %-40s recdrop.exe %7s / %7s ms   empty.exe %7s / %7s ms   %s ms more (median %s ms more)\n' \
    "start: recdrop.exe --version" "$(ms "$rd_best")" "$(ms "$rd_med")" "$(ms "$e_best")" "$(ms "$e_med")" \
    "$(ms $(( rd_best - e_best )))" "$(ms $(( rd_med - e_med )))"
fi
