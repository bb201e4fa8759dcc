#!/usr/bin/env bash
# CPU time of recdrop while its message box waits for an answer. recdrop
# runs in a tmux pane of 80 x 25 against a lock on the whole file held by
# lock_holder; after one series of tries it asks whether to go on waiting,
# and the process's CPU time is read from /proc before and after the box
# has been left open for a while. An idle box must cost less than 1% of one
# core. Prints the figures; exits 1 when the limit is passed.
#
#   bash bench/idle_cpu.sh [BUILD_DIR] [SECONDS]    (build, 10)
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
seconds=${2:-10}
limit_percent=1

dir=$(mktemp -d)
sock="$dir/tmux.sock"
data=2019W417.3
cleanup() {
  tmux -S "$sock" kill-server 2>/dev/null || true
  exec 3>&- 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

# Waits until a command succeeds, for up to 20 seconds.
wait_for() {
  for _ in $(seq 1 200); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  echo "idle_cpu: gave up waiting for: $*" >&2
  return 1
}

head -c $((20 * 1024)) /dev/zero >"$dir/$data"

# The lock holder keeps its lock until its standard input ends: a fifo
# whose writing end this script holds open.
mkfifo "$dir/holder.in"
"$build/support/lock_holder" "$dir/$data" 0 0 ofd -1 \
  <"$dir/holder.in" >"$dir/holder.out" &
exec 3>"$dir/holder.in"
wait_for grep -q locked "$dir/holder.out"

tmux -S "$sock" -f /dev/null new-session -d -x 80 -y 25 \
  "cd '$dir' && exec '$build/recdrop' $data 5"
tmux -S "$sock" set -g status off >/dev/null
pid=$(tmux -S "$sock" display-message -p '#{pane_pid}')
wait_for sh -c "tmux -S '$sock' capture-pane -p | grep -q 'Czy czekamy'"

# User and system time in clock ticks (/proc/PID/stat fields 14 and 15,
# after the name in parentheses) and the time on a CPU in nanoseconds
# (/proc/PID/schedstat, first field).
cpu_ticks() { sed 's/^.*) //' "/proc/$pid/stat" | awk '{ print $12 + $13 }'; }
cpu_ns() { awk '{ print $1 }' "/proc/$pid/schedstat"; }

ticks_before=$(cpu_ticks)
ns_before=$(cpu_ns)
start_ns=$(date +%s%N)
sleep "$seconds"
ticks_after=$(cpu_ticks)
ns_after=$(cpu_ns)
end_ns=$(date +%s%N)
tmux -S "$sock" capture-pane -p | grep -q 'Czy czekamy' ||
  { echo "idle_cpu: the box closed while it was measured" >&2; exit 1; }

awk -v tb="$ticks_before" -v ta="$ticks_after" -v hz="$(getconf CLK_TCK)" \
  -v nb="$ns_before" -v na="$ns_after" -v s="$start_ns" -v e="$end_ns" \
  -v limit="$limit_percent" '
  BEGIN {
    wall = (e - s) / 1e9
    cpu = (na - nb) / 1e9
    ticks = (ta - tb) / hz
    percent = 100 * cpu / wall
    printf "message box open %.1f s: %.1f ms on a CPU (user+system %.0f ms in %d Hz ticks), %.3f%% of one core (limit %d%%)\n",
      wall, cpu * 1000, ticks * 1000, hz, percent, limit
    exit percent < limit ? 0 : 1
  }'
