#!/usr/bin/env bash
# recdrop.exe end to end under wine, on real files in a temporary folder.
#
#   bash tests/e2e/windows_run_test.sh BUILD_WIN WINE_RUN [LINUX_RECDROP]
#
# Each case runs the Windows program and, on a copy of the same files, the
# Linux one. With its output redirected the Windows program writes the
# lines the Linux one writes, as code page 852 bytes with CR LF line ends;
# both leave the same records and end with the same code, which the table
# gives too. A second Windows process (lock_holder.exe) holds the data file
# for the cases of other stations: sharing nothing, or locking it whole;
# another (map_holder.exe) maps it, which keeps Windows from cutting it.
set -uo pipefail
build=$(cd "$1" && pwd)
wine_run=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
linux=${3:-$build/../build/recdrop}
exe=$build/recdrop.exe
holder=$build/support/lock_holder.exe
mapper=$build/support/map_holder.exe
new_console=$build/support/new_console.exe
for f in "$exe" "$holder" "$mapper" "$new_console" "$linux"; do
  [ -x "$f" ] || { echo "missing: $f"; exit 1; }
done
# Arguments reach wine as UTF-8.
export LC_ALL=C.UTF-8
work=$(mktemp -d)
[ -n "${RD_KEEP_WORK:-}" ] && echo "work: $work"
holder_pid=
xvfb_pid=
trap '[ -n "$holder_pid" ] && kill "$holder_pid" 2>/dev/null
      [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
      [ -n "${RD_KEEP_WORK:-}" ] || rm -rf "$work"' EXIT

failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}

# A data file of n records of 1024 bytes, each "record <k>" padded with
# spaces.
records() {
  local k
  for ((k = 1; k <= $2; k++)); do printf '%-1024s' "record $k"; done >"$1"
}

# The Linux program's lines as the Windows program writes them.
as_windows() { iconv -f UTF-8 -t CP852 | sed 's/$/\r/'; }

# run NAME RECORDS WANT_RC WANT_LEFT ARGS...: ARGS name the data file as
# "data.dat" unless the case makes its own files.
run() {
  local name=$1 n=$2 want_rc=$3 want_left=$4
  shift 4
  local dir=$work/$name
  mkdir -p "$dir/win" "$dir/lin"
  records "$dir/win/data.dat" "$n"
  cp "$dir/win/data.dat" "$dir/lin/data.dat"
  (cd "$dir/win" && "$wine_run" "$exe" "$@" >../win.out 2>../win.err)
  local win_rc=$?
  (cd "$dir/lin" && "$linux" "$@" >../lin.out 2>../lin.err </dev/null)
  local lin_rc=$?
  [ "$win_rc" = "$want_rc" ] || fail "$name: exit code $win_rc, not $want_rc"
  [ "$lin_rc" = "$win_rc" ] || fail "$name: exit code $win_rc, Linux $lin_rc"
  if ! as_windows <"$dir/lin.out" | cmp -s - "$dir/win.out"; then
    fail "$name: output differs from the Linux program's"
    diff <(as_windows <"$dir/lin.out" | od -c) <(od -c "$dir/win.out") | head -20
  fi
  if ! as_windows <"$dir/lin.err" | cmp -s - "$dir/win.err"; then
    fail "$name: standard error differs from the Linux program's"
    diff <(as_windows <"$dir/lin.err" | od -c) <(od -c "$dir/win.err") | head -20
  fi
  cmp -s "$dir/win/data.dat" "$dir/lin/data.dat" ||
    fail "$name: records left differ from the Linux program's"
  local left=$(($(stat -c %s "$dir/win/data.dat") / 1024))
  [ "$left" = "$want_left" ] || fail "$name: $left records left, not $want_left"
}

# name             records rc left  arguments
run usage               5   1   5
run one-argument        5   1   5   data.dat
run question-mark       5   1   5   data?.dat 1
run missing-file        5   1   5   nothing.dat 1
run list               10   0   7   data.dat 2 5 10
run list-beyond-end     3   0   3   data.dat 4
run list-bad-number     5   0   5   data.dat x
run tail                9   0   2   data.dat -T 3
run tail-lowercase      9   0   3   data.dat -t 4
run range              10   0   7   data.dat -Z 2 4
run range-from-zero     5   0   5   data.dat -Z 0 1
run range-missing-end   5   1   5   data.dat -Z 2
run help                1   0   1   --help
run show-missing        3   0   3   data.dat --show 1 '$3' 4 x
run dry-run-list       10   0  10   data.dat -n 2 5 10 11
run dry-run-tail        9   0   9   --dry-run data.dat -T 3
run dry-run-range      10   0  10   data.dat -Z 8 12 --dry-run

# A removal, its log, its undo, by the Windows program; the log it wrote
# read by the Linux program.
undo_case() {
  local dir=$work/undo rc
  mkdir -p "$dir"
  records "$dir/data.dat" 30
  cp "$dir/data.dat" "$dir/original"
  (cd "$dir" && "$wine_run" "$exe" data.dat 3 7 20 >removal.out 2>&1)
  rc=$?
  [ "$rc" = 0 ] || fail "undo: the removal ended with $rc"
  [ -f "$dir/data.dat.rdl" ] || fail "undo: no log beside the file"
  (cd "$dir" && "$wine_run" "$exe" data.dat --log >log.out 2>&1)
  rc=$?
  [ "$rc" = 0 ] || fail "undo: --log ended with $rc"
  LC_ALL=C grep -q 'usunieto rekordy nr 3, 7, 20 (3 z 30); mozna cofnac' "$dir/log.out" ||
    fail "undo: --log does not list the removal: $(cat "$dir/log.out")"
  (cd "$dir" && "$wine_run" "$exe" data.dat --undo >undo.out 2>&1)
  rc=$?
  [ "$rc" = 0 ] || fail "undo: --undo ended with $rc: $(cat "$dir/undo.out")"
  cmp -s "$dir/data.dat" "$dir/original" || fail "undo: the file is not back byte for byte"
  LC_ALL=C grep -q '^Przywrocono rekordy nr 3, 7, 20 usuniete ' "$dir/undo.out" ||
    fail "undo: no line of what was put back"
  [ -f "$dir/data.dat.rdj" ] && fail "undo: the journal stayed"
  (cd "$dir" && "$wine_run" "$exe" data.dat --cofnij >again.out 2>&1)
  rc=$?
  [ "$rc" = 6 ] || fail "undo: a second undo ended with $rc, not 6"
  (cd "$dir" && "$linux" data.dat --log >linux-log.out 2>&1 </dev/null)
  LC_ALL=C grep -q '; cofnieto ' "$dir/linux-log.out" ||
    fail "undo: the Linux program does not read the Windows program's log"
}
undo_case

# --scan and --show on files of the test kit's record layouts with damaged
# records: the same lines as the Linux program's, the same exit code, the
# file unchanged. scan_case NAME WANT_RC SAMPLE_ARGS -- ARGS
sample=$(dirname "$linux")/support/scan_sample
scan_case() {
  local name=$1 want_rc=$2
  shift 2
  local sample_args=()
  while [ "$1" != -- ]; do sample_args+=("$1"); shift; done
  shift
  local dir=$work/$name
  mkdir -p "$dir/win" "$dir/lin"
  "$sample" "$dir/win/data.dat" "${sample_args[@]}" || { fail "$name: no sample file"; return; }
  cp "$dir/win/data.dat" "$dir/lin/data.dat"
  (cd "$dir/win" && "$wine_run" "$exe" "$@" >../win.out 2>../win.err)
  local win_rc=$?
  (cd "$dir/lin" && "$linux" "$@" >../lin.out 2>../lin.err </dev/null)
  local lin_rc=$?
  [ "$win_rc" = "$want_rc" ] || fail "$name: exit code $win_rc, not $want_rc"
  [ "$lin_rc" = "$win_rc" ] || fail "$name: exit code $win_rc, Linux $lin_rc"
  if ! as_windows <"$dir/lin.out" | cmp -s - "$dir/win.out"; then
    fail "$name: output differs from the Linux program's"
    diff <(as_windows <"$dir/lin.out") "$dir/win.out" | head -20
  fi
  cmp -s "$dir/win/data.dat" "$dir/lin/data.dat" || fail "$name: the file changed"
}
if [ -x "$sample" ]; then
  # name               rc sample: layout records seed damage                 args
  scan_case scan-text     7 text 300 3 5:zeros 100:random_quarter 300:foreign -- data.dat --scan
  scan_case scan-binary   7 binary 5000 4 1:ones 2500:half_shifted 4999:random +100 -- data.dat --szukaj
  scan_case scan-clean    0 padded 2000 5 -- data.dat --scan
  scan_case scan-empty    0 digits 0 5 -- data.dat --scan
  scan_case show-damaged  0 digits 20 6 7:random +300 -- data.dat --show 7 '$15' 21 22
  # The removal the scan gives, run by the Windows program: the records
  # left are those of the Linux program's run of the same command.
  dir=$work/scan-text
  command=$(sed -n 's/^Usuniesz je poleceniem: recdrop //p' "$dir/lin.out")
  # shellcheck disable=SC2086
  (cd "$dir/win" && "$wine_run" "$exe" $command >../win-removal.out 2>&1)
  # shellcheck disable=SC2086
  (cd "$dir/lin" && "$linux" $command >../lin-removal.out 2>&1 </dev/null)
  [ "$command" = "data.dat 5 100 300" ] || fail "scan-text: the removal command is '$command'"
  cmp -s "$dir/win/data.dat" "$dir/lin/data.dat" ||
    fail "scan-text: the removal left other records than the Linux program's"
  [ "$(stat -c %s "$dir/win/data.dat")" = $((297 * 1024)) ] || fail "scan-text: not 297 records left"
  (cd "$dir/win" && "$wine_run" "$exe" data.dat --scan >../win-again.out 2>&1)
  [ $? = 0 ] || fail "scan-text: a scan after the removal found something"
else
  fail "missing: $sample"
fi
[ "$failed" = 0 ] || exit 1

# Absolute checks of what the comparison cannot see: the bytes of a Polish
# letter (code page 852), the line ends and a result.
out=$work/list/win.out
LC_ALL=C grep -q $'Nr :2 TRUE\r$' "$out" || fail "list: no 'Nr :2 TRUE' CR LF line"
LC_ALL=C grep -q $'^Koniec usuwania\r$' "$out" || fail "list: no closing line"
LC_ALL=C grep -c $'\r$' "$out" | grep -qx "$(wc -l <"$out")" || fail "list: a line without CR"
LC_ALL=C grep -q $'kt\xA2rych' "$work/usage/win.out" || fail "usage: 'ó' is not 0xA2"
# The reason of a refusal: the program, the name as given and why, alone on
# standard error.
[ "$(cat "$work/missing-file/win.err")" = $'recdrop: nothing.dat: nie ma takiego pliku\r' ] ||
  fail "missing-file: standard error is not the reason's line: $(cat "$work/missing-file/win.err")"
[ "$(head -c 10 "$work/list/win/data.dat")" = "record 1  " ] ||
  fail "list: record 1 is not first"

# A name with Polish letters opens under its own name and is shown in code
# page 852; a letter the code page lacks is shown as '?'.
named() {  # NAME SHOWN: the file's name, and its bytes on the line
  local dir=$work/names/$1
  mkdir -p "$dir"
  records "$dir/$1" 3
  (cd "$dir" && "$wine_run" "$exe" "$1" 1 >out 2>err)
  local rc=$?
  [ "$rc" = 0 ] || fail "$1: exit code $rc"
  [ "$(stat -c %s "$dir/$1")" = 2048 ] || fail "$1: not one record less"
  LC_ALL=C grep -q "^Usuwanie danych z pliku $2"$'\r$' "$dir/out" ||
    fail "$1: the name is not shown as '$2'"
}
named 'żółw.dat' $'\xBE\xA2\x88w.dat'
named 'zł€ty.dat' $'z\x88?ty.dat'

# Another station holds the file. The helper says "locked" once it does;
# the run starts only then.
hold() {  # MODE HOLD_MS FILE; MODE "share", "lock" for the whole file, "map"
  rm -f "$work/holder.out"
  if [ "$1" = map ]; then
    "$wine_run" "$mapper" "$3" "$2" >"$work/holder.out" 2>&1 </dev/null &
  else
    local how=share
    [ "$1" = lock ] && how="0 0"
    # shellcheck disable=SC2086
    "$wine_run" "$holder" "$3" $how "$2" >"$work/holder.out" 2>&1 </dev/null &
  fi
  holder_pid=$!
  local i
  # A busy machine can hold a wine start back for many seconds.
  for ((i = 0; i < 2400; i++)); do
    LC_ALL=C grep -q '^\(locked\|mapped\)' "$work/holder.out" 2>/dev/null && return 0
    LC_ALL=C grep -q '^refused' "$work/holder.out" 2>/dev/null && break
    sleep 0.05
  done
  fail "lock_holder $1 did not hold $3"
  return 1
}

held_case() {  # NAME MODE HOLD_MS WANT_RC WANT_LINE WANT_LEFT
  local name=$1 mode=$2 hold_ms=$3 want_rc=$4 want_line=$5 want_left=$6
  local dir=$work/$name
  mkdir -p "$dir"
  records "$dir/data.dat" 5
  hold "$mode" "$hold_ms" "$dir/data.dat" || return
  local t0=$(date +%s%N)
  (cd "$dir" && "$wine_run" "$exe" data.dat 2 >out 2>err)
  local rc=$? ms=$((($(date +%s%N) - t0) / 1000000))
  # A holder that has not let go by itself is ended: the run is over.
  kill "$holder_pid" 2>/dev/null
  wait "$holder_pid" 2>/dev/null
  holder_pid=
  [ "$rc" = "$want_rc" ] || fail "$name: exit code $rc, not $want_rc"
  LC_ALL=C grep -q "$want_line" "$dir/out" || fail "$name: no line '$want_line'"
  local left=$(($(stat -c %s "$dir/data.dat") / 1024))
  [ "$left" = "$want_left" ] || fail "$name: $left records left, not $want_left"
  echo "$name: exit $rc after $ms ms"
}

# name                 mode  hold_ms rc line                        left
# (a holder of 600000 ms is ended once the run is over)
held_case share-nothing  share 600000 1  $'^Wywolanie:\r$'              5
held_case locked-whole   lock  600000 0  $'^Nr :2 FALSE\r$'             5
held_case lock-let-go    lock  500    0  $'^Nr :2 TRUE\r$'              4
# A mapping of the file by another process makes Windows refuse the cut:
# held longer than any tries, the removal ends damaged (record 5 twice).
held_case mapped-through map  600000 3  '^BLAD : usuwanie przerwane, w pliku sa podwojone rekordy nr 5\.' 5
# A mapping let go while the program tries the cut again: the cut is made.
# The holder maps the file until its input (a FIFO this shell alone keeps
# open for writing) ends; once the records have moved (record 6 stands in
# record 5's place) the cut follows at once and is refused, and the mapping
# is let go 300 ms later.
mapped_let_go() {
  local dir=$work/mapped-let-go
  mkdir -p "$dir"
  records "$dir/data.dat" 20
  mkfifo "$dir/release"
  "$wine_run" "$mapper" "$dir/data.dat" <"$dir/release" >"$dir/mapper.out" 2>&1 &
  holder_pid=$!
  exec 3>"$dir/release"
  local i
  for ((i = 0; i < 2400; i++)); do
    LC_ALL=C grep -q '^mapped' "$dir/mapper.out" 2>/dev/null && break
    sleep 0.05
  done
  (cd "$dir" && "$wine_run" "$exe" data.dat 5 >out 2>err) 3>&- &
  local run_pid=$!
  for ((i = 0; i < 2400; i++)); do
    [ "$(dd if="$dir/data.dat" bs=1024 skip=4 count=1 status=none | cut -c1-9)" = "record 6 " ] && break
    kill -0 "$run_pid" 2>/dev/null || break
    sleep 0.05
  done
  sleep 0.3
  if ! kill -0 "$run_pid" 2>/dev/null; then
    fail "mapped-let-go: the run ended before the mapping was let go"
  elif [ "$(stat -c %s "$dir/data.dat")" != $((20 * 1024)) ]; then
    fail "mapped-let-go: cut while mapped"
  fi
  exec 3>&-
  wait "$holder_pid" 2>/dev/null
  holder_pid=
  wait "$run_pid"
  local rc=$?
  [ "$rc" = 0 ] || fail "mapped-let-go: exit code $rc, not 0"
  LC_ALL=C grep -q $'^Nr :5 TRUE\r$' "$dir/out" || fail "mapped-let-go: no 'Nr :5 TRUE'"
  cmp -s "$dir/data.dat" <(records /dev/stdout 20 | head -c $((4 * 1024))
                           records /dev/stdout 20 | tail -c +$((5 * 1024 + 1))) ||
    fail "mapped-let-go: the file is not the 19 records left"
}
mapped_let_go
# The file held by a program that shares nothing: the reason on standard
# error, the usage text on standard output.
LC_ALL=C grep -qx $'recdrop: data.dat: plik jest zajety przez inny program\r' "$work/share-nothing/err" ||
  fail "share-nothing: no reason on standard error"
# The refused lock left the records as they were.
cmp -s "$work/locked-whole/data.dat" <(records /dev/stdout 5) ||
  fail "locked-whole: the file changed"

# The program in a folder with dots in its name, on a path past 80
# characters, as Explorer's "Extract All" of the zip into Downloads puts it:
# it reads the colours file beside it (its 11 bytes, entry 8 0x2E), not the
# one a cut at a dot of the path would find (entry 8 0x1F).
colours_beside() {
  local top=$work/colours/Users/anna/Downloads/recdrop-1.0.0-win64
  local dir=$top/recdrop-1.0.0-win64
  mkdir -p "$dir"
  cp "$exe" "$dir/recdrop.exe"
  printf '\x07\x0F\x1F\x70\x07\x02\x0F\x0F\x2E\x0F\x70' >"$dir/kolory.qz"
  printf '\x07\x0F\x1F\x70\x07\x02\x0F\x0F\x1F\x0F\x70' >"$top/kolory.qz"
  records "$work/colours/data.dat" 3
  # The reads of that one file, its bytes in hexadecimal.
  (cd "$work/colours" && timeout 300 strace -f -qq -xx -o "$work/colours/trace" \
    -P "$dir/kolory.qz" -e trace=pread64,read \
    "$wine_run" "$dir/recdrop.exe" data.dat 1 >out 2>err)
  local rc=$?
  [ "$rc" = 0 ] || fail "colours-beside: exit code $rc"
  LC_ALL=C grep -qF '"\x07\x0f\x1f\x70\x07\x02\x0f\x0f\x2e\x0f\x70", 11' \
    "$work/colours/trace" ||
    fail "colours-beside: the colours file beside the program was not read"
}
if command -v strace >/dev/null; then
  colours_beside
else
  echo "colours-beside: skipped, strace is not installed"
fi

# A data file behind a path of 200 characters and more: removed by its
# whole name, and by its own name from inside its folder. The Linux
# program, given the same, does the same.
folders=
for ((i = 0; ${#folders} < 200; i++)); do folders+=/$(printf 'folder%02d' "$i"); done
long=$work/long-win$folders
long_lin=$work/long-lin$folders
mkdir -p "$long" "$long_lin"
records "$long/data.dat" 5
records "$long_lin/data.dat" 5
(cd "$work" && "$wine_run" "$exe" "$long/data.dat" 2 >long-win.out 2>&1)
rc=$?
(cd "$work" && "$linux" "$long_lin/data.dat" 2 >long-lin.out 2>&1 </dev/null)
[ "$rc" = $? ] || fail "long path: exit code $rc, Linux another"
cmp -s "$long/data.dat" "$long_lin/data.dat" ||
  fail "long path: records left differ from the Linux program's"
records "$long/data.dat" 5
(cd "$long" && "$wine_run" "$exe" data.dat 2 >"$work/long-own.out" 2>&1)
rc=$?
[ "$rc" = 0 ] || fail "long path, own name: exit code $rc"
LC_ALL=C grep -q $'^Nr :2 TRUE\r$' "$work/long-own.out" ||
  fail "long path, own name: no 'Nr :2 TRUE'"
[ "$(stat -c %s "$long/data.dat")" = 4096 ] || fail "long path, own name: not one record less"

# A console of its own. With a window (Explorer's double click), the end of
# a run and the usage text wait for a key before the window closes; a
# console without a window (started by a service) and one shared with
# cmd.exe do not. Wine gives a new console a window only on a display.
own_console() {  # NAME WANT_RC WANT: "waits" or "ends"; NEW_CONSOLE ARGS...
  local name=$1 want_rc=$2 want=$3
  shift 3
  local dir=$work/$name
  mkdir -p "$dir"
  records "$dir/data.dat" 5
  if [ -n "$display" ]; then
    # A desktop of its own on the display: the server's first desktop may
    # have been made by a program that had none.
    (cd "$dir" && DISPLAY=$display "$wine_run" explorer "/desktop=$name,800x600" \
       "$new_console" "$@" >out 2>err </dev/null)
  else
    (cd "$dir" && "$wine_run" "$new_console" "$@" >out 2>err </dev/null)
  fi
  local line="waits for a key: Nacisnij dowolny klawisz..."
  [ "$want" = ends ] && line="ended without waiting"
  # A Windows program's lines end in CR LF.
  LC_ALL=C grep -q "^$line"$'\r$' "$dir/out" || { fail "$name: no '$line'"; cat "$dir/out"; }
  LC_ALL=C grep -q "^exit $want_rc"$'\r$' "$dir/out" || fail "$name: not 'exit $want_rc'"
}
display=
if command -v Xvfb >/dev/null; then
  # Xvfb picks a free display and names it once it takes connections.
  Xvfb -displayfd 3 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for ((i = 0; i < 400; i++)); do
    [ -s "$work/display" ] && break
    sleep 0.05
  done
  display=:$(head -n1 "$work/display")
  own_console own-console-run   0 waits --until=Koniec -- "$exe" data.dat 2
  own_console own-console-usage 1 waits --until=NrOd -- "$exe"
  own_console own-console-cmd   0 ends  --until=Koniec -- cmd /c "$(winepath -w "$exe" 2>/dev/null)" data.dat 2
else
  echo "SKIPPED: a console of its own with a window: no Xvfb for wine's console windows"
fi
own_console hidden-console 0 ends --hidden --until=Koniec -- "$exe" data.dat 2

# The program starts with the system's own DLLs alone: user32 and shell32
# (and all they load, a good part of a start under wine) come only with
# the first bell of a box.
objdump=${RD_MINGW_OBJDUMP:-x86_64-w64-mingw32-objdump}
if command -v "$objdump" >/dev/null; then
  imports=$("$objdump" -p "$exe" | awk '/DLL Name:/ { print toupper($3) }' | sort -u | tr '\n' ' ')
  [ "$imports" = "KERNEL32.DLL MSVCRT.DLL NTDLL.DLL " ] ||
    fail "recdrop.exe imports $imports(only KERNEL32.DLL MSVCRT.DLL NTDLL.DLL expected)"
else
  echo "SKIPPED: the DLLs recdrop.exe imports: no $objdump"
fi

[ "$failed" = 0 ] && echo "all cases as expected"
exit "$failed"
