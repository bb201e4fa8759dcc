#!/usr/bin/env bash
# How fast recdrop removes records on a share, against dd on the same
# share: on latencyfs (the test kit's FUSE passthrough, which waits
# LATENCY_US microseconds in every request, as a file server's round trip
# would), once with no cache in front (direct I/O) and once with the
# kernel's page cache in front, on a file of RECORDS records of 1024 bytes:
#   record 1                  vs  dd bs=1M conv=notrunc,fdatasync shifting
#                                 the rest one record down, and truncate
#   -Z 1 1000                 vs  one such dd shift of 1000 records
#   a list of 100 numbers     vs  one such dd shift from the first listed
#   spread over the file          record, by 100 records
# Each figure is the best of ROUNDS runs, taken in turns with its reference
# so that both see the same load, each on a fresh copy of the file; the
# ratio is recdrop's time over dd's. Beside them the read and write
# requests that reached the share in one run. Every recdrop run is checked
# to have left the file its arguments ask for.
#
#   bash bench/share_speed.sh [BUILD_DIR [RECORDS [ROUNDS [LATENCY_US]]]]
#                             (build, 100000, 3, 1000)
#   SHARE_MODES="direct_io cached"  the modes to measure, in this order
#   JOURNAL_ROUNDS=N                also the journal's cost in each mode:
#                                   build/bench/journal_bench on the
#                                   mount, N removals with it and without
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
records=${2:-100000}
rounds=${3:-3}
latency_us=${4:-1000}
modes=${SHARE_MODES:-direct_io cached}
recdrop="$build/recdrop"
latencyfs="$build/support/latencyfs"
size=1024

skip() { echo "share_speed: skipped: $*"; exit 0; }
[ -x "$latencyfs" ] || skip "no $latencyfs (libfuse3-dev was missing when $build was configured)"
[ -c /dev/fuse ] || skip "no /dev/fuse on this machine"
command -v fusermount3 >/dev/null || skip "fusermount3 is not installed (Debian package fuse3)"

dir=$(mktemp -d "${TMPDIR:-/tmp}/share_speed.XXXXXX")
backing="$dir/backing"
mnt="$dir/share"
mkdir "$backing" "$mnt"
fs_pid=""

unmount() {
  [ -n "$fs_pid" ] || return 0
  for _ in $(seq 1 50); do
    mountpoint -q "$mnt" || break
    fusermount3 -u -q "$mnt" 2>/dev/null || sleep 0.1
  done
  mountpoint -q "$mnt" && fusermount3 -u -z -q "$mnt"
  wait "$fs_pid" 2>/dev/null || true
  fs_pid=""
}
cleanup() {
  unmount
  rm -rf "$dir"
}
trap cleanup EXIT

mount_share() {  # direct_io | cached
  local flags=()
  [ "$1" = direct_io ] && flags=(--direct-io)
  "$latencyfs" "$backing" "$mnt" "--latency-us=$latency_us" "${flags[@]}" \
    >>"$dir/latencyfs.log" 2>&1 &
  fs_pid=$!
  for _ in $(seq 1 500); do
    mountpoint -q "$mnt" && return 0
    kill -0 "$fs_pid" 2>/dev/null || break
    sleep 0.01
  done
  echo "share_speed: latencyfs did not mount:" >&2
  cat "$dir/latencyfs.log" >&2
  exit 1
}

base="$dir/base"
data=2019W417.3
# write_sample, dd_shift, ratio, the list and the timed removals.
source "$(dirname "${BASH_SOURCE[0]}")/cases.sh"
write_sample "$base"

# A fresh copy on the server's disk, written out there, so that the run
# alone reaches the share and nothing of the copy is flushed in its time.
fresh() {
  cp "$base" "$backing/$data"
  sync "$backing/$data"
}

now_ns() { date +%s%N; }

# Requests since the last reset: "READS WRITES".
requests() {
  awk '$1 == "read" { r = $2 } $1 == "write" { w = $2 } END { print r, w }' "$mnt/.latencyfs"
}

# One timed run of a command (a function) on a fresh copy: "MS READS
# WRITES".
time_ms() {
  fresh
  : >"$mnt/.latencyfs"
  local t0 t1
  t0=$(now_ns)
  (cd "$mnt" && "$1") >/dev/null
  t1=$(now_ns)
  echo $(( (t1 - t0) / 1000000 )) "$(requests)"
}

# The best times of two commands, in turns: "A B" and their requests.
best_pair() {
  local best_a="" best_b="" ms req_a="" req_b="" out
  for _ in $(seq 1 "$rounds"); do
    out=$(time_ms "$1"); ms=${out%% *}; req_a=${out#* }
    if [ -z "$best_a" ] || [ "$ms" -lt "$best_a" ]; then best_a=$ms; fi
    out=$(time_ms "$2"); ms=${out%% *}; req_b=${out#* }
    if [ -z "$best_b" ] || [ "$ms" -lt "$best_b" ]; then best_b=$ms; fi
  done
  echo "$best_a $best_b $req_a $req_b"
}

# The file a removal of the listed record numbers leaves.
expected_without() {
  python3 - "$base" "$dir/expected" "$@" <<'EOF'
import sys
src, dst, gone = sys.argv[1], sys.argv[2], set(int(a) for a in sys.argv[3:])
data = open(src, 'rb').read()
with open(dst, 'wb') as f:
    for n in range(1, len(data) // 1024 + 1):
        if n not in gone:
            f.write(data[(n - 1) * 1024:n * 1024])
EOF
}

# recdrop with the arguments on a fresh copy, through the share, checked
# against the file expected_without made.
check_run() {
  fresh
  (cd "$mnt" && "$recdrop" "$data" "$@") >/dev/null
  if ! cmp -s "$backing/$data" "$dir/expected"; then
    echo "share_speed: recdrop $* through the share did not leave the expected file" >&2
    exit 1
  fi
}


row() {  # what, recdrop ms, its requests, reference, reference ms, its requests
  printf '  %-30s %7d ms %6s r %6s w   %-38s %6d ms %5s r %5s w   ratio %s\n' \
    "$1" "$2" "${3% *}" "${3#* }" "$4" "$5" "${6% *}" "${6#* }" "$(ratio "$2" "$5")"
}


measure() {  # what, recdrop function, reference, dd function
  local a b ra1 ra2 rb1 rb2
  read -r a b ra1 ra2 rb1 rb2 <<<"$(best_pair "$2" "$4")"
  row "$1" "$a" "$ra1 $ra2" "$3" "$b" "$rb1 $rb2"
}

echo "recdrop on a share of latencyfs, $latency_us us per request, $records records" \
     "of $size bytes, best of $rounds (dd, truncate as the reference)"
for mode in $modes; do
  mount_share "$mode"
  echo "$mode:"
  expected_without 1
  check_run 1
  measure "recdrop FILE 1" rd_one "dd bs=1M shift of 1 record + cut" dd_one
  expected_without $(seq 1 1000)
  check_run -Z 1 1000
  measure "recdrop FILE -Z 1 1000" rd_range "dd bs=1M shift of 1000 + cut" dd_range
  expected_without "${list[@]}"
  check_run "${list[@]}"
  measure "recdrop FILE <100 from $first>" rd_list "dd bs=1M shift from $first by 100 + cut" dd_list
  if [ -n "${JOURNAL_ROUNDS:-}" ]; then
    rm -f "$backing/$data"
    "$build/bench/journal_bench" "$mnt" "$records" "$JOURNAL_ROUNDS" | sed 's/^/  /'
  fi
  unmount
done
