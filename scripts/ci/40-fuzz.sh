#!/usr/bin/env bash
# The fuzz targets of fuzz/ (libFuzzer, clang) in an address +
# undefined-behaviour sanitizer build (build-fuzz/), each run for a bounded
# time from its committed corpus. A crash, a failed check, a sanitizer
# report, a leak or an input that takes longer than FUZZ_TIMEOUT seconds
# fails the run; the input is kept in build-fuzz/findings/.
#   FUZZ_SECONDS  time per target (default 30)
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/deps.sh fuzz
seconds=${FUZZ_SECONDS:-30}
timeout=${FUZZ_TIMEOUT:-10}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DRD_FUZZ=ON -DRD_TESTS=OFF \
  -DRD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "${RD_JOBS:-$(nproc)}"

findings=build-fuzz/findings
rm -rf "$findings"
mkdir -p "$findings"
failed=()
for corpus in fuzz/corpus/*/; do
  name=$(basename "$corpus")
  # New inputs go to a scratch folder: the committed corpus stays as it is.
  scratch=$(mktemp -d)
  echo "fuzz: ${name}_fuzz for ${seconds}s"
  if ! build-fuzz/fuzz/"${name}"_fuzz -max_total_time="$seconds" -timeout="$timeout" \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/$name-" \
      "$scratch" "$corpus" >"$findings/$name.log" 2>&1; then
    failed+=("$name")
    grep -E 'ERROR|SUMMARY|_fuzz\.cpp:[0-9]+:|Test unit written' "$findings/$name.log" | head -20
  fi
  grep -E '^(Done|stat::number_of_executed_units)' "$findings/$name.log" | head -2
  rm -rf "$scratch"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: FAILED: ${failed[*]} (inputs and logs in $findings/)"
  exit 1
fi
echo "fuzz: every target ran ${seconds}s without a finding"
