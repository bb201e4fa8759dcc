#!/usr/bin/env bash
# What the removal log and --undo cost, on a local disk and on latencyfs
# (the test kit's FUSE passthrough with no cache in front, waiting
# LATENCY_US microseconds in every request, as a file server's round trip
# would), each against what moves the same bytes at their plain speed, in
# turns over ROUNDS rounds, each run on a fresh copy of the files:
#   - "-T 2" of RECORDS records, which keeps RECORDS - 1 records in the
#     log, against dd bs=1M copying those bytes to another file and
#     flushing it (conv=fdatasync), then the cut (truncate);
#   - "--undo" of a removal of record 1 of RECORDS, against dd bs=1M
#     conv=notrunc,fdatasync moving the same bytes one record on (into a
#     copy of the file);
#   - record 1 with the log against the same removal without it
#     (build/bench/journal_bench in the same folder, JOURNAL_ROUNDS rounds).
# Best and median of each, and the ratios; recdrop's files are checked
# (cmp) against the files the command must leave.
#
#   bash bench/undo_speed.sh [BUILD_DIR [RECORDS [ROUNDS [LATENCY_US]]]]
#                            (build, 100000, 5, 1000)
#   UNDO_PLACES="local share"   where to measure, in this order
#   JOURNAL_ROUNDS=21           journal_bench's rounds ("0": none)
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
records=${2:-100000}
rounds=${3:-5}
latency_us=${4:-1000}
places=${UNDO_PLACES:-local share}
journal_rounds=${JOURNAL_ROUNDS:-21}
recdrop="$build/recdrop"
latencyfs="$build/support/latencyfs"
size=1024
limit=""

dir=$(mktemp -d "${TMPDIR:-/tmp}/undo_speed.XXXXXX")
backing="$dir/backing"
mnt="$dir/share"
mkdir "$backing" "$mnt" "$dir/local"
data=2019W417.3
# write_sample, expected_without, ratio, ms, stats, mount_share, unmount.
source "$(dirname "${BASH_SOURCE[0]}")/cases.sh"
cleanup() {
  unmount
  rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "undo_speed: $*" >&2; exit 1; }

now_ns() { date +%s%N; }

base="$dir/base"
write_sample "$base" "$records"
# The file and its log after the removal of record 1 (made once, locally).
(cd "$dir" && cp "$base" "$data" && rm -f "$data.rdl" && "$recdrop" "$data" 1 >/dev/null </dev/null)
mv "$dir/$data" "$dir/removed"
mv "$dir/$data.rdl" "$dir/removed.rdl"

# Where the files live (WHERE: the folder the runs see, DISK: the same
# folder on the server's side), set by the place.
where=""
disk=""

# The starting files of each command, written out on the disk so that
# nothing of them is flushed in the run's time.
fresh_tail() { cp "$base" "$disk/$data"; rm -f "$disk/$data.rdl" "$disk/copy"; sync "$disk/$data"; }
fresh_undo() {
  cp "$dir/removed" "$disk/$data"
  cp "$dir/removed.rdl" "$disk/$data.rdl"
  cp "$base" "$disk/copy"
  sync "$disk/$data" "$disk/$data.rdl" "$disk/copy"
}
run_tail() { "$recdrop" "$data" -T 2; }
ref_tail() {
  dd if="$data" of=copy bs=1M iflag=skip_bytes skip="$size" conv=fdatasync status=none
  truncate -s "$size" "$data"
}
run_undo() { "$recdrop" "$data" --undo; }
ref_undo() {
  dd if="$data" of=copy bs=1M oflag=seek_bytes seek="$size" conv=notrunc,fdatasync status=none
}

time_us() {  # FRESH COMMAND
  "$1"
  local t0 t1
  t0=$(now_ns)
  (cd "$where" && "$2") >/dev/null </dev/null
  t1=$(now_ns)
  echo $(( (t1 - t0) / 1000 ))
}

# NAME FRESH RECDROP REF REF_WORDS CHECK: both in turns, then the line.
measure() {
  local name=$1 fresh=$2 run=$3 ref=$4 words=$5 check=$6 t_rd="" t_ref=""
  "$fresh"
  (cd "$where" && "$run") >/dev/null </dev/null
  "$check" || fail "$name: recdrop did not leave the expected file"
  for _ in $(seq 1 "$rounds"); do
    t_rd+=" $(time_us "$fresh" "$run")"
    t_ref+=" $(time_us "$fresh" "$ref")"
  done
  local rd_best rd_med ref_best ref_med
  read -r rd_best rd_med _ <<<"$(stats $t_rd)"
  read -r ref_best ref_med _ <<<"$(stats $t_ref)"
  printf '  %-34s recdrop %8s / %8s ms   %-44s %8s / %8s ms   ratio %s (median %s)\n' \
    "$name" "$(ms "$rd_best")" "$(ms "$rd_med")" "$words" "$(ms "$ref_best")" "$(ms "$ref_med")" \
    "$(ratio "$rd_best" "$ref_best")" "$(ratio "$rd_med" "$ref_med")"
}
check_tail() {
  [ "$(stat -c %s "$disk/$data")" = "$size" ] &&
    [ "$(stat -c %s "$disk/$data.rdl")" -gt $(( (records - 1) * size )) ]
}
check_undo() { cmp -s "$disk/$data" "$base"; }

echo "the removal log and --undo, records of $size bytes, best / median of $rounds rounds in turns"
for place in $places; do
  case $place in
    local)
      where="$dir/local"; disk="$where"
      echo "local disk ($(df -T "$where" | awk 'NR == 2 { print $2 }')):" ;;
    share)
      [ -x "$latencyfs" ] && [ -c /dev/fuse ] && command -v fusermount3 >/dev/null ||
        { echo "share: skipped (no latencyfs, /dev/fuse or fusermount3)"; continue; }
      mount_share direct_io
      where="$mnt"; disk="$backing"
      echo "share of latencyfs, $latency_us us per request, no cache in front:" ;;
    *) fail "no such place: $place" ;;
  esac
  measure "-T 2 of $records" fresh_tail run_tail ref_tail \
    "dd bs=1M copying $(( records - 1 )) records + fdatasync + cut" check_tail
  measure "--undo of record 1 of $records" fresh_undo run_undo ref_undo \
    "dd bs=1M conv=notrunc,fdatasync moving them" check_undo
  if [ "$journal_rounds" != 0 ]; then
    rm -f "$disk/$data" "$disk/$data.rdl" "$disk/copy"
    "$build/bench/journal_bench" "$where" "$records" "$journal_rounds" | sed 's/^/  /'
  fi
  [ "$place" = share ] && unmount
done
