#!/usr/bin/env bash
# --scan of a large file: what it lists on well-formed files of each of
# the test kit's record layouts (its false alarms, per 10 000 records), and
# how fast it reads against `cat FILE > /dev/null` on the same file, in
# turns, locally and on a share of latencyfs (LATENCY_US per request, as a
# file server's round trip; once with no cache in front, direct I/O, and
# once with the kernel's page cache in front), with its peak memory.
#
#   bash bench/scan_speed.sh [BUILD_DIR [RECORDS [ROUNDS [LATENCY_US]]]]
#                            (build, 1000000, 5, 1000)
#   SCAN_LAYOUTS="text digits binary padded"   the layouts of the first part
#   SHARE_MODES="direct_io cached"             the share's modes, "" for none
#
# Each time is the best of ROUNDS runs; the ratio is --scan's over cat's.
# The share's part needs libfuse3 (latencyfs built) and /dev/fuse; it is
# skipped with a line saying why otherwise.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
records=${2:-1000000}
rounds=${3:-5}
latency_us=${4:-1000}
layouts=${SCAN_LAYOUTS:-text digits binary padded}
modes=${SHARE_MODES-direct_io cached}
recdrop=$build/recdrop
sample=$build/support/scan_sample
latencyfs=$build/support/latencyfs

dir=$(mktemp -d "${TMPDIR:-/tmp}/scan_speed.XXXXXX")
mnt=$dir/share
mkdir "$dir/backing" "$mnt"
fs_pid=
unmount() {
  [ -n "$fs_pid" ] || return 0
  for _ in $(seq 1 50); do
    mountpoint -q "$mnt" || break
    fusermount3 -u -q "$mnt" 2>/dev/null || sleep 0.1
  done
  mountpoint -q "$mnt" && fusermount3 -u -z -q "$mnt"
  wait "$fs_pid" 2>/dev/null || true
  fs_pid=
}
trap 'unmount; rm -rf "$dir"' EXIT

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
now_ns() { date +%s%N; }

# The records a scan lists on a file: the count of its summary line.
listed() {
  { "$recdrop" "$1" --scan || true; } | sed -n 's/^Przejrzano rekordow: [0-9]*, wygladajacych na uszkodzone: \([0-9]*\)\..*/\1/p'
}

echo "recdrop --scan, $records records of 1024 bytes"
echo "records listed on well-formed files (false alarms):"
for layout in $layouts; do
  "$sample" "$dir/backing/$layout.dat" "$layout" "$records" 1
  n=$(listed "$dir/backing/$layout.dat")
  printf '  %-8s %6s listed   %s per 10 000 records\n' "$layout" "$n" \
    "$(awk -v n="$n" -v r="$records" 'BEGIN { printf "%.3f", n * 10000 / r }')"
  [ "$layout" = text ] || rm -f "$dir/backing/$layout.dat"
done
[ -f "$dir/backing/text.dat" ] || "$sample" "$dir/backing/text.dat" text "$records" 1
data=text.dat

# The best of ROUNDS times (ms) of two commands in turns, in a folder.
best_pair() {  # FOLDER
  local best_a="" best_b="" t0 ms
  for _ in $(seq 1 "$rounds"); do
    t0=$(now_ns)
    (cd "$1" && "$recdrop" "$data" --scan >/dev/null) || true
    ms=$(( ($(now_ns) - t0) / 1000000 ))
    if [ -z "$best_a" ] || [ "$ms" -lt "$best_a" ]; then best_a=$ms; fi
    t0=$(now_ns)
    (cd "$1" && cat "$data" >/dev/null)
    ms=$(( ($(now_ns) - t0) / 1000000 ))
    if [ -z "$best_b" ] || [ "$ms" -lt "$best_b" ]; then best_b=$ms; fi
  done
  echo "$best_a $best_b"
}

row() {  # WHERE FOLDER
  local a b rss
  read -r a b <<<"$(best_pair "$2")"
  rss=$(cd "$2" && { /usr/bin/time -f %M "$recdrop" "$data" --scan 2>&1 >/dev/null || true; } | tail -n1)
  printf '  %-22s --scan %6d ms   cat %6d ms   ratio %s   peak RSS %s KiB\n' "$1" "$a" "$b" \
    "$(ratio "$a" "$b")" "$rss"
}

echo "speed, best of $rounds, in turns with cat FILE > /dev/null:"
cat "$dir/backing/$data" >/dev/null
row "local" "$dir/backing"

skip_share() { echo "  share: skipped: $*"; }
if [ -z "$modes" ]; then
  exit 0
elif [ ! -x "$latencyfs" ]; then
  skip_share "no $latencyfs (libfuse3-dev was missing when $build was configured)"
elif [ ! -c /dev/fuse ] || ! command -v fusermount3 >/dev/null; then
  skip_share "no /dev/fuse or no fusermount3 on this machine"
else
  for mode in $modes; do
    flags=()
    [ "$mode" = direct_io ] && flags=(--direct-io)
    "$latencyfs" "$dir/backing" "$mnt" "--latency-us=$latency_us" "${flags[@]}" \
      >>"$dir/latencyfs.log" 2>&1 &
    fs_pid=$!
    for _ in $(seq 1 500); do
      mountpoint -q "$mnt" && break
      sleep 0.01
    done
    mountpoint -q "$mnt" || { cat "$dir/latencyfs.log" >&2; exit 1; }
    row "share $mode ${latency_us}us" "$mnt"
    unmount
  done
fi
