#!/usr/bin/env bash
# Bytes the terminal receives for whole runs of recdrop on a tmux pane of
# 80 x 25, with every byte the program writes recorded by script(1), each
# against its reference: the same lines written to the same terminal by cat
# from a run without a terminal (setsid, output piped), which prints plain
# lines only.
#   - record 20 of 20 removed: nothing moves, no dialog; the run sends its
#     lines and the 4 bytes that ask the terminal where its cursor is;
#   - records 3, 7 and 9 of 20: records move, so the wait window opens and
#     closes; the difference is what showing the dialog costs.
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

fresh() {
  : >"$data"
  for i in $(seq 1 20); do
    printf '%-1024s' "$(printf 'Rekord nr %02d' "$i")" >>"$data"
  done
}

for args in "20" "3 7 9"; do
  fresh
  program=$(run "$build/recdrop $data $args")
  fresh
  plain=$(run "setsid -w $build/recdrop $data $args | cat")
  echo "recdrop F $args on 80x25: $program bytes; its lines alone: $plain bytes; difference $((program - plain))"
done
