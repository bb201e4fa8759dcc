#!/usr/bin/env bash
# Builds the program at build/recdrop (a build/ made here has no tests and
# no benchmarks; one made by build.sh keeps its own), makes a sample data
# file of 20 records whose contents show their original numbers, removes
# records 3, 7 and 9 and shows the file before and after.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build
echo "Building build/recdrop ..."
[ -f build/CMakeCache.txt ] ||
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_TESTING=OFF -DRD_BENCH=OFF >/dev/null
cmake --build build --target recdrop -j "${RD_JOBS:-$(nproc)}"
echo
mkdir -p sample
file=sample/2019W417.3
: >"$file"
for i in $(seq 1 20); do
  printf '%-1024s' "$(printf 'Rekord nr %02d' "$i")" >>"$file"
done
show() {
  echo "$1: $(($(stat -c %s "$file") / 1024)) records"
  fold -w 1024 "$file" | cut -c1-12 | paste -sd' ' | fold -s -w 78 | sed 's/^/  /'
}
show "before"
echo "\$ build/recdrop $file 3 7 9"
build/recdrop "$file" 3 7 9 </dev/null | cat
show "after"
