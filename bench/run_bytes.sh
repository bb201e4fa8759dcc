#!/usr/bin/env bash
# Bytes the terminal receives for a whole run of recdrop: a 20-record file,
# records 3, 7 and 9 removed, on a tmux pane of 80 x 25, with every byte the
# program writes recorded by script(1). Prints the byte count, and the bytes
# of the reference: the same lines written by cat to the same terminal.
#
#   bash bench/run_bytes.sh [BUILD_DIR]    (build)
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
dir=$(mktemp -d)
sock="$dir/tmux.sock"
cleanup() {
  tmux -S "$sock" kill-server 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

data="$dir/2019W417.3"
: >"$data"
for i in $(seq 1 20); do
  printf '%-1024s' "$(printf 'Rekord nr %02d' "$i")" >>"$data"
done

# script(1) writes the run's output to its log; the log's header and
# trailer lines are not part of it.
run() {
  tmux -S "$sock" -f /dev/null new-session -d -x 80 -y 25 \
    "script -q -e -c '$1' $dir/log; touch $dir/done"
  for _ in $(seq 1 200); do
    [ -e "$dir/done" ] && break
    sleep 0.1
  done
  tmux -S "$sock" kill-server 2>/dev/null || true
  rm -f "$dir/done"
  sed '1d;$d' "$dir/log" | wc -c
}

program=$(run "$build/recdrop $data 3 7 9")
plain=$(run "$build/recdrop $data 3 7 9 | cat")
echo "recdrop F 3 7 9 on 80x25: $program bytes; the same run piped through cat: $plain bytes"
