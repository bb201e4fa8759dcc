#!/usr/bin/env bash
# recdrop.exe under wine while another process maps the data file into its
# memory, as an antivirus or an indexing service does for a moment right
# after a file was written: Windows then refuses to cut the file
# (ERROR_USER_MAPPED_FILE), and recdrop tries the cut again under its lock,
# 30 tries 50 ms apart. A mapping let go during the tries: TRUE and the
# file as it should be. One held longer than the tries: exit code 3 and the
# line naming the record now there twice.
#
#   bash tests/e2e/windows_cut_test.sh BUILD_WIN WINE_RUN
#
# Ends with code 77 (skipped) when the build has no mapping holder.
set -uo pipefail
build=$(cd "$1" && pwd)
wine_run=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
exe=$build/recdrop.exe
mapper=$build/support/map_holder.exe
[ -x "$exe" ] || { echo "missing: $exe"; exit 1; }
if [ ! -x "$mapper" ]; then
  echo "SKIPPED: no $mapper (the test kit's mapping holder) in this build"
  exit 77
fi
export LC_ALL=C.UTF-8
work=$(mktemp -d)
[ -n "${RD_KEEP_WORK:-}" ] && echo "work: $work"
mapper_pid=
trap 'exec 3>&- 2>/dev/null; [ -n "$mapper_pid" ] && kill "$mapper_pid" 2>/dev/null
      [ -n "${RD_KEEP_WORK:-}" ] || rm -rf "$work"' EXIT

failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}

# A data file of n records of 1024 bytes, each "record <k>" padded with
# spaces; without the numbers given after n.
records() {
  local file=$1 n=$2 k
  shift 2
  for ((k = 1; k <= n; k++)); do
    [[ " $* " == *" $k "* ]] || printf '%-1024s' "record $k"
  done >"$file"
}

# The mapping holder on FILE, mapping it until release closes its input.
map() {
  rm -f "$work/mapper.out" "$work/release"
  mkfifo "$work/release"
  "$wine_run" "$mapper" "$1" <"$work/release" >"$work/mapper.out" 2>&1 &
  mapper_pid=$!
  exec 3>"$work/release"
  local i
  # A busy machine can hold a wine start back for many seconds.
  for ((i = 0; i < 2400; i++)); do
    LC_ALL=C grep -q '^mapped' "$work/mapper.out" 2>/dev/null && return 0
    LC_ALL=C grep -q '^refused' "$work/mapper.out" 2>/dev/null && break
    sleep 0.05
  done
  fail "map_holder did not map $1"
  return 1
}
release() {
  exec 3>&-
  wait "$mapper_pid" 2>/dev/null
  mapper_pid=
}

size_of() { stat -c %s "$1"; }

# Let go during the tries. Once the records have moved (record 6 stands in
# record 5's place) the cut follows at once and is refused; the mapping is
# let go 300 ms later, while the program still tries.
dir=$work/let-go
mkdir -p "$dir"
records "$dir/data.dat" 20
if map "$dir/data.dat"; then
  # Without the writing end of the holder's input, which only this shell
  # may keep open: its end lets the mapping go.
  (cd "$dir" && "$wine_run" "$exe" data.dat 5 >out 2>err) 3>&- &
  run_pid=$!
  for ((i = 0; i < 2400; i++)); do
    [ "$(dd if="$dir/data.dat" bs=1024 skip=4 count=1 status=none 3>&- | cut -c1-9)" = "record 6 " ] && break
    kill -0 "$run_pid" 2>/dev/null || break
    sleep 0.05
  done
  sleep 0.3
  if kill -0 "$run_pid" 2>/dev/null; then
    [ "$(size_of "$dir/data.dat")" = $((20 * 1024)) ] || fail "let-go: cut while mapped"
  else
    fail "let-go: the run ended before the mapping was let go"
  fi
  release
  wait "$run_pid"
  rc=$?
  [ "$rc" = 0 ] || fail "let-go: exit code $rc, not 0"
  LC_ALL=C grep -q $'^Nr :5 TRUE\r$' "$dir/out" || fail "let-go: no 'Nr :5 TRUE'"
  cmp -s "$dir/data.dat" <(records /dev/stdout 20 5) || fail "let-go: the file is not the 19 records left"
fi

# Held longer than the tries: the cut is given up, the last record stands
# twice, and the program says so.
dir=$work/held
mkdir -p "$dir"
records "$dir/data.dat" 20
if map "$dir/data.dat"; then
  (cd "$dir" && "$wine_run" "$exe" data.dat 5 >out 2>err) 3>&-
  rc=$?
  release
  [ "$rc" = 3 ] || fail "held: exit code $rc, not 3"
  LC_ALL=C grep -q $'^BLAD : usuwanie przerwane, w pliku sa podwojone rekordy nr 20\\. Odtworz plik z kopii !\r$' \
    "$dir/out" || fail "held: no damage line naming record 20"
  { records /dev/stdout 20 5; printf '%-1024s' "record 20"; } | cmp -s "$dir/data.dat" - ||
    fail "held: the file is not the moved records with record 20 twice"
fi

[ "$failed" = 0 ] && echo "all cases as expected"
exit "$failed"
