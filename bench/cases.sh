# The sample file, the removals the speed benchmarks time and the dd runs they are measured
# against, for bench/remove_speed.sh and bench/share_speed.sh (sourced, with
# recdrop, data, size and records set).
#   rd_one   recdrop FILE 1              dd_one    the shift of 1 record
#   rd_range recdrop FILE -Z 1 1000      dd_range  the shift of 1000
#   rd_list  recdrop FILE <100 numbers>  dd_list   the shift from the first
#            spread over the file, the             listed record by 100
#            first at 1/200 of it

# A file of `records` records at the path: record n (from 1) starts with
# its number, the rest its number's pattern.
write_sample() {
  python3 - "$1" "$records" <<'PY'
import sys
path, count = sys.argv[1], int(sys.argv[2])
with open(path, 'wb') as f:
    for n in range(1, count + 1):
        head = b'Rekord nr %d;' % n
        f.write(head + bytes([65 + n % 26]) * (1024 - len(head)))
PY
}

# dd moving the records after `count` from `first` (0-based) `count` places
# down, then the cut: the bytes a removal of those records moves.
dd_shift() {
  local first=$1 count=$2
  dd if="$data" of="$data" bs=1M iflag=skip_bytes oflag=seek_bytes \
     skip=$(( (first + count) * size )) seek=$(( first * size )) \
     conv=notrunc,fdatasync status=none
  truncate -s $(( (records - count) * size )) "$data"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

step=$(( records / 100 ))
first=$(( step / 2 ))
list=()
for i in $(seq 0 99); do list+=($(( first + i * step ))); done

rd_one() { "$recdrop" "$data" 1; }
dd_one() { dd_shift 0 1; }
rd_range() { "$recdrop" "$data" -Z 1 1000; }
dd_range() { dd_shift 0 1000; }
rd_list() { "$recdrop" "$data" "${list[@]}"; }
dd_list() { dd_shift $(( first - 1 )) 100; }
