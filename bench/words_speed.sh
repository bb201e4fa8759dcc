#!/usr/bin/env bash
# How fast the result words of a range far past the end of the file come
# out, against `yes FALSE | head -N` on the same output in the same run:
# recdrop -Z 1 N on a file of 20 records (20 TRUE, then FALSE lines),
# piped to cat and on a tmux terminal of 80 x 25. Prints the lines per
# second of each and the ratio (recdrop's time over yes's).
#
#   bash bench/words_speed.sh [BUILD_DIR [LINES]]      (build, 2000000)
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
lines=${2:-2000000}
recdrop="$build/recdrop"
dir=$(mktemp -d "${TMPDIR:-/tmp}/words_speed.XXXXXX")
sock="$dir/tmux.sock"
cleanup() {
  tmux -S "$sock" kill-server 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

data() {
  python3 -c "
import sys
with open(sys.argv[1], 'wb') as f:
    for n in range(20): f.write(b'%-1024d' % n)" "$dir/2019W417.3"
}
now() { date +%s.%N; }
rate() { python3 -c "import sys; print('%.0f' % (float(sys.argv[1]) / float(sys.argv[2])))" "$lines" "$1"; }
ratio() { python3 -c "import sys; print('%.2f' % (float(sys.argv[1]) / float(sys.argv[2])))" "$1" "$2"; }

# Piped.
data
t0=$(now)
(cd "$dir" && "$recdrop" 2019W417.3 -Z 1 "$lines" </dev/null | cat >/dev/null)
t1=$(now)
{ yes FALSE || true; } | head -n "$lines" | cat >/dev/null
t2=$(now)
rd=$(python3 -c "print($t1 - $t0)")
ys=$(python3 -c "print($t2 - $t1)")
echo "piped:   recdrop $(rate "$rd") lines/s, yes $(rate "$ys") lines/s, ratio $(ratio "$rd" "$ys")"

# On a terminal: each command in a pane of its own, timed from its start
# to its end inside the pane.
term() {  # NAME COMMAND
  rm -f "$dir/$1.time"
  tmux -S "$sock" new-session -d -x 80 -y 25 -s "$1" \
    "cd $dir && s=\$(date +%s.%N) && $2; e=\$(date +%s.%N); echo \"\$e - \$s\" > $1.time"
  for _ in $(seq 1 6000); do
    [ -s "$dir/$1.time" ] && break
    sleep 0.05
  done
  python3 -c "print($(cat "$dir/$1.time"))"
}
data
rd=$(term rd "$recdrop 2019W417.3 -Z 1 $lines")
ys=$(term ys "yes FALSE | head -n $lines")
echo "tmux:    recdrop $(rate "$rd") lines/s, yes $(rate "$ys") lines/s, ratio $(ratio "$rd" "$ys")"
