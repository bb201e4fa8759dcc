#!/usr/bin/env bash
# How fast a run finishes a removal that was cut short, on latencyfs (the
# test kit's FUSE passthrough with no cache in front, waiting LATENCY_US
# microseconds in every request, as a file server's round trip would).
#
# The removal of record 1 of RECORDS records is killed locally at its
# KILL_AT-th data write (strace), which leaves the file half moved, its
# journal and its log entry; that state is put on the share and finished by
# `recdrop FILE -T 99999999` (which only finishes, exit 5: the tail is past the
# end). It is held against the part of the pass that was left: an
# uninterrupted removal of record 1 on the share of a file of as many
# records as were still to move, plus the one removed. Both run in a
# terminal of their own (a pty of 80x25), in turns over ROUNDS rounds,
# each on a fresh copy of its files; besides the times, the time from the
# start to the first drawing of the finishing run's window
# ("Dokonczanie usuwania...") is taken in every round. The pty answers the
# program's question for the cursor's place at once, as a terminal does. The finished file is
# checked (cmp) against the file the removal must leave.
#
#   bash bench/finish_speed.sh [BUILD_DIR [RECORDS [ROUNDS [LATENCY_US]]]]
#                              (build, 100000, 5, 1000)
#   KILL_AT=N   the data write the removal is killed at (default: half of
#               the file's 1 MiB blocks)
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
records=${2:-100000}
rounds=${3:-5}
latency_us=${4:-1000}
recdrop="$build/recdrop"
latencyfs="$build/support/latencyfs"
size=1024
limit=""
kill_at=${KILL_AT:-$(( records * size / 1048576 / 2 ))}
[ "$kill_at" -ge 1 ] || kill_at=1

fail() { echo "finish_speed: $*" >&2; exit 1; }
command -v strace >/dev/null || fail "strace is needed to cut the removal short"
[ -x "$latencyfs" ] && [ -c /dev/fuse ] && command -v fusermount3 >/dev/null ||
  { echo "finish_speed: skipped (no latencyfs, /dev/fuse or fusermount3)"; exit 0; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/finish_speed.XXXXXX")
backing="$dir/backing"
mnt="$dir/share"
mkdir "$backing" "$mnt" "$dir/cut"
data=2019W417.3
# write_sample, expected_without, ratio, ms, stats, mount_share, unmount.
source "$(dirname "${BASH_SOURCE[0]}")/cases.sh"
cleanup() {
  unmount
  rm -rf "$dir"
}
trap cleanup EXIT

# The state the kill leaves, made once on the local disk.
write_sample "$dir/base" "$records"
expected_without "$dir/base" "$dir/expected" 1
cp "$dir/base" "$dir/cut/$data"
(cd "$dir/cut" && strace -f -qq -o /dev/null -P "$dir/cut/$data" \
   -e "inject=pwrite64:signal=SIGKILL:when=$kill_at" "$recdrop" "$data" 1 >/dev/null </dev/null ||
 true) 2>/dev/null
[ -f "$dir/cut/$data.rdj" ] || fail "the removal killed at data write $kill_at left no journal"
# Records already moved: the first places that hold the record after them.
moved=$(python3 - "$dir/base" "$dir/cut/$data" "$size" <<'PY'
import sys
base, cut, size = open(sys.argv[1], 'rb'), open(sys.argv[2], 'rb'), int(sys.argv[3])
base.seek(size)
moved = 0
while True:
    a, b = base.read(size), cut.read(size)
    if len(a) < size or a != b:
        break
    moved += 1
print(moved)
PY
)
left=$(( records - 1 - moved ))
[ "$left" -gt 0 ] || fail "the kill at data write $kill_at came after every record had moved"
write_sample "$dir/rest" $(( left + 1 ))

# COMMAND... in a pty of 80x25 in the folder WHERE; prints "TOTAL_US
# WINDOW_US" (WINDOW_US: until WORD was first drawn, -1 when never).
in_pty() {
  local word=$1
  shift
  python3 - "$where" "$word" "$@" <<'PY'
import os, pty, struct, fcntl, termios, time, sys
where, word, argv = sys.argv[1], sys.argv[2].encode(), sys.argv[3:]
t0 = time.monotonic()
pid, fd = pty.fork()
if pid == 0:
    os.chdir(where)
    os.environ['TERM'] = 'xterm'
    os.execv(argv[0], argv)
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack('HHHH', 25, 80, 0, 0))
seen, window = b'', -1
while True:
    try:
        chunk = os.read(fd, 65536)
    except OSError:
        break
    if not chunk:
        break
    # The program asks where the cursor stands; a terminal answers at once.
    if b'\x1b[6n' in chunk:
        os.write(fd, b'\x1b[1;1R')
    if window < 0:
        seen = (seen + chunk)[-4096:]
        if word in seen:
            window = int((time.monotonic() - t0) * 1e6)
_, status = os.waitpid(pid, 0)
total = int((time.monotonic() - t0) * 1e6)
print(total, window, os.waitstatus_to_exitcode(status))
PY
}

fresh_finish() {
  cp "$dir/cut/$data" "$backing/$data"
  cp "$dir/cut/$data.rdj" "$backing/$data.rdj"
  cp "$dir/cut/$data.rdl" "$backing/$data.rdl"
  sync "$backing/$data" "$backing/$data.rdj" "$backing/$data.rdl"
}
fresh_rest() {
  cp "$dir/rest" "$backing/$data"
  rm -f "$backing/$data.rdj" "$backing/$data.rdl"
  sync "$backing/$data"
}

mount_share direct_io
where="$mnt"
t_fin="" t_rest="" windows=""
for round in $(seq 1 "$rounds"); do
  fresh_finish
  read -r us window code <<<"$(in_pty "Dokonczanie usuwania" "$recdrop" "$data" -T 99999999)"
  [ "$code" = 5 ] || fail "the finishing run ended with $code, not 5 (finished, nothing else)"
  cmp -s "$backing/$data" "$dir/expected" || fail "the finishing run did not leave the file of the removal"
  [ ! -e "$backing/$data.rdj" ] || fail "the finishing run left the journal"
  t_fin+=" $us"
  windows+=" $window"
  fresh_rest
  read -r us _ code <<<"$(in_pty "Usuwanie" "$recdrop" "$data" 1)"
  [ "$code" = 0 ] || fail "the removal of the rest ended with $code"
  t_rest+=" $us"
done
unmount

read -r fin_best fin_med _ <<<"$(stats $t_fin)"
read -r rest_best rest_med _ <<<"$(stats $t_rest)"
window_worst=$(printf '%s\n' $windows | sort -n | tail -1)
echo "finishing a removal of record 1 of $records records cut short at data write $kill_at"
echo "($moved records had moved, $left were left), on latencyfs, $latency_us us per request,"
echo "no cache in front; best / median of $rounds rounds in turns, each in a pty of 80x25:"
printf '  finishing run (-T 99999999)   %8s / %8s ms\n' "$(ms "$fin_best")" "$(ms "$fin_med")"
printf '  the part left, uninterrupted  %8s / %8s ms   (record 1 of %d records)\n' \
  "$(ms "$rest_best")" "$(ms "$rest_med")" $(( left + 1 ))
printf '  ratio %s (median %s)\n' "$(ratio "$fin_best" "$rest_best")" "$(ratio "$fin_med" "$rest_med")"
printf '  the window drawn after %s ms at the latest (every round: %s ms)\n' \
  "$(ms "$window_worst")" "$(for w in $windows; do printf '%s ' "$(ms "$w")"; done | sed 's/ $//')"
