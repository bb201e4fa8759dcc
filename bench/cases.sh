# The sample files, the shapes of removal the speed benchmarks time, and
# what each is measured against, for bench/remove_speed.sh,
# bench/share_speed.sh and bench/undo_speed.sh (sourced, with recdrop,
# limit, data, size and records set; for the share, latencyfs, backing,
# mnt, dir and latency_us).
#
# A shape is a removal on a file of its own size, named for the scripts'
# SHAPES lists:
#   one        record 1                                  (RECORDS records)
#   range      -Z 1 1000                                 (RECORDS)
#   list       100 numbers spread over the file, the first at 1/200 of it
#   close      1000 numbers, every 10th of the first 10 000  (RECORDS)
#   apart      100 numbers 200 apart, from 200           (RECORDS)
#   spread10k  100 numbers spread over the file          (10 000 records)
#   spread1m   100 numbers spread over the file          (1 000 000)
#   last       the last record: a cut alone              (RECORDS)
#   one10k     record 1                                  (10 000)
#   one1m      record 1                                  (1 000 000)
# Each is run by recdrop and by bench/limit (the same moves at their limit:
# the same command line) and held against dd bs=1M conv=notrunc,fdatasync
# moving the same bytes (from the first removed record by as many records
# as are removed) and the cut, or, for a cut alone, against truncate.
# shape NAME sets S_RECORDS, S_ARGS (recdrop's arguments after the file),
# S_WHAT (the shape in words), S_REF (the reference in words), and
# S_FIRST and S_COUNT (the dd shift: 0-based first record, records) or
# S_CUT=1 (truncate alone).

# A file of COUNT records (default `records`) at the path: record n (from
# 1) starts with its number, the rest its number's pattern.
write_sample() {
  python3 - "$1" "${2:-$records}" <<'PY'
import sys
path, count = sys.argv[1], int(sys.argv[2])
with open(path, 'wb') as f:
    chunk = []
    for n in range(1, count + 1):
        head = b'Rekord nr %d;' % n
        chunk.append(head + bytes([65 + n % 26]) * (1024 - len(head)))
        if len(chunk) == 4096:
            f.write(b''.join(chunk)); chunk = []
    f.write(b''.join(chunk))
PY
}

# The file a removal of the listed record numbers leaves: BASE OUT NUMBERS...
expected_without() {
  python3 - "$@" <<'EOF'
import sys
src, dst, gone = sys.argv[1], sys.argv[2], set(int(a) for a in sys.argv[3:])
with open(src, 'rb') as f, open(dst, 'wb') as out:
    n = 0
    while True:
        rec = f.read(1024)
        if len(rec) < 1024:
            break
        n += 1
        if n not in gone:
            out.write(rec)
EOF
}

# Every program the shapes run is started under "${under[@]}" (nothing, or
# a tracer that counts its requests).
under=()

# dd moving the records after `count` from `first` (0-based) `count` places
# down, then the cut, on a file of `total` records (default `records`):
# the bytes a removal of those records moves.
dd_shift() {
  local first=$1 count=$2 total=${3:-$records}
  "${under[@]}" dd if="$data" of="$data" bs=1M iflag=skip_bytes oflag=seek_bytes \
     skip=$(( (first + count) * size )) seek=$(( first * size )) \
     conv=notrunc,fdatasync status=none
  "${under[@]}" truncate -s $(( (total - count) * size )) "$data"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
# Microseconds as milliseconds with one decimal.
ms() { awk -v u="$1" 'BEGIN { printf "%.1f", u / 1000 }'; }

# Best, median and 90th percentile of whole numbers: "BEST MEDIAN P90".
stats() {
  printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 }
    END { p = int(NR * 0.9 + 0.999); if (p > NR) p = NR
          printf "%d %d %d\n", v[1], v[int((NR + 1) / 2)], v[p] }'
}

# Numbers from `first` by `step`, `count` of them.
numbers_by() { seq "$1" "$2" $(( $1 + ($3 - 1) * $2 )); }

shape() {
  S_CUT=0
  S_FIRST=0
  S_COUNT=0
  local step
  case $1 in
    one|one10k|one1m)
      case $1 in one) S_RECORDS=$records ;; one10k) S_RECORDS=10000 ;; one1m) S_RECORDS=1000000 ;; esac
      S_ARGS=(1); S_WHAT="record 1 of $S_RECORDS"; S_FIRST=0; S_COUNT=1 ;;
    range)
      S_RECORDS=$records; S_ARGS=(-Z 1 1000); S_WHAT="-Z 1 1000 of $S_RECORDS"
      S_FIRST=0; S_COUNT=1000 ;;
    list|spread10k|spread1m)
      case $1 in list) S_RECORDS=$records ;; spread10k) S_RECORDS=10000 ;; spread1m) S_RECORDS=1000000 ;; esac
      step=$(( S_RECORDS / 100 ))
      mapfile -t S_ARGS < <(numbers_by $(( step / 2 )) "$step" 100)
      S_WHAT="100 numbers spread over $S_RECORDS"; S_FIRST=$(( step / 2 - 1 )); S_COUNT=100 ;;
    close)
      S_RECORDS=$records; mapfile -t S_ARGS < <(numbers_by 10 10 1000)
      S_WHAT="1000, every 10th of the first 10 000"; S_FIRST=9; S_COUNT=1000 ;;
    apart)
      S_RECORDS=$records; mapfile -t S_ARGS < <(numbers_by 200 200 100)
      S_WHAT="100 numbers 200 apart"; S_FIRST=199; S_COUNT=100 ;;
    last)
      S_RECORDS=$records; S_ARGS=("$records"); S_WHAT="the last record (a cut alone)"
      S_CUT=1 ;;
    *)
      echo "no such shape: $1" >&2
      return 1 ;;
  esac
  if [ "$S_CUT" = 1 ]; then
    S_REF="truncate"
  else
    S_REF="dd bs=1M shift by $S_COUNT + cut"
  fi
}

# The reference of the shape set last, on `data`.
shape_ref() {
  if [ "$S_CUT" = 1 ]; then
    "${under[@]}" truncate -s $(( (S_RECORDS - 1) * size )) "$data"
  else
    dd_shift "$S_FIRST" "$S_COUNT" "$S_RECORDS"
  fi
}
shape_recdrop() { "${under[@]}" "$recdrop" "$data" "${S_ARGS[@]}"; }
shape_limit() { "${under[@]}" "$limit" "$data" "${S_ARGS[@]}"; }

# The numbers the shape set last removes (a -Z range spelt out).
shape_numbers() {
  if [ "${S_ARGS[0]}" = -Z ]; then seq "${S_ARGS[1]}" "${S_ARGS[2]}"; else printf '%s\n' "${S_ARGS[@]}"; fi
}

# latencyfs mounted at `mnt` over `backing` (its log in `dir`), waiting
# latency_us in every request, with no cache in front (direct_io) or the
# kernel's page cache (cached); `unmount` takes it down again.
fs_pid=""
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
  echo "latencyfs did not mount:" >&2
  cat "$dir/latencyfs.log" >&2
  exit 1
}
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
