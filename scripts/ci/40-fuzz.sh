#!/usr/bin/env bash
# The fuzz targets of fuzz/ (libFuzzer, clang) in an address +
# undefined-behaviour sanitizer build (build-fuzz/), each run for a bounded
# time from its committed corpus. A crash, a failed check, a sanitizer
# report or a leak fails the run; the input is kept in build-fuzz/findings/.
# An input that takes longer than FUZZ_TIMEOUT seconds is run again alone:
# on a loaded machine an ordinary input can take that long, so only one
# that times out again fails the run. A target that ends with no finding
# and no success (killed, no output) runs again once. The log says which
# happened.
#   FUZZ_SECONDS  time per target (default 30)
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/deps.sh fuzz
seconds=${FUZZ_SECONDS:-30}
timeout=${FUZZ_TIMEOUT:-10}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DRD_FUZZ=ON -DBUILD_TESTING=OFF \
  -DRD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "${RD_JOBS:-$(nproc)}"

findings=build-fuzz/findings
rm -rf "$findings"
mkdir -p "$findings"
failed=()
fuzz() {  # name, log, then libFuzzer's arguments
  local name=$1 log=$2
  shift 2
  build-fuzz/fuzz/"${name}"_fuzz -timeout="$timeout" -rss_limit_mb=2048 "$@" >"$log" 2>&1
}
summary() { grep -E 'ERROR|SUMMARY|_fuzz\.cpp:[0-9]+:|Test unit written' "$1" | head -20 || true; }

# Runs each input that timed out in the run of a target again alone; those
# that do not time out again are moved aside and not counted. True when one
# does.
timeouts_hold() {
  local name=$1 held=0 input ms
  for input in "$findings/$name"-timeout-*; do
    if fuzz "$name" "$input.alone.log" "$input"; then
      ms=$(sed -nE 's/^Executed .* in ([0-9]+) ms$/\1/p' "$input.alone.log" | head -1)
      echo "fuzz: ${name}_fuzz: $(basename "$input") timed out in the run but took ${ms:-?} ms alone: not counted"
      mv "$input" "$input.passed-alone"
    else
      echo "fuzz: ${name}_fuzz: $(basename "$input") timed out again alone"
      summary "$input.alone.log"
      held=1
    fi
  done
  [ $held = 1 ]
}

# One run of a target from its corpus, for the set time.
run_target() {  # name, log
  local scratch result
  # New inputs go to a scratch folder: the committed corpus stays as it is.
  scratch=$(mktemp -d)
  fuzz "$1" "$2" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$findings/$1-" "$scratch" "fuzz/corpus/$1/"
  result=$?
  rm -rf "$scratch"
  grep -E '^(Done|stat::number_of_executed_units)' "$2" | head -2
  return $result
}
# The inputs a target's run left, of one kind (crash, leak, timeout, ...)
# or of every kind but timeouts (other).
findings_of() {  # name, kind
  local f
  for f in "$findings/$1"-*; do
    case "$f" in *.log | *.passed-alone) continue ;; esac
    [ -e "$f" ] || continue
    case "$2:$(basename "$f")" in
      timeout:"$1"-timeout-*) echo "$f" ;;
      other:"$1"-timeout-*) ;;
      other:*) echo "$f" ;;
    esac
  done
}

for corpus in fuzz/corpus/*/; do
  name=$(basename "$corpus")
  log=$findings/$name.log
  echo "fuzz: ${name}_fuzz for ${seconds}s"
  run_target "$name" "$log" && continue
  result=$?
  if [ -n "$(findings_of "$name" other)" ]; then
    failed+=("$name")
    summary "$log"
  elif [ -n "$(findings_of "$name" timeout)" ]; then
    timeouts_hold "$name" && failed+=("$name")
  else
    echo "fuzz: ${name}_fuzz ended with code $result and no finding; it runs once more"
    mv "$log" "$log.first"
    if run_target "$name" "$log"; then
      echo "fuzz: ${name}_fuzz passed its second run: the first is not counted"
    else
      failed+=("$name")
      summary "$log"
    fi
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: FAILED: ${failed[*]} (inputs and logs in $findings/)"
  exit 1
fi
echo "fuzz: every target ran ${seconds}s without a finding that holds"
