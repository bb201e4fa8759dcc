#!/usr/bin/env bash
# Runs the tests of a build with ctest, in parallel. A test that fails there
# runs again alone (one test at a time, none of the suite beside it), and
# only a test that fails again fails the run: on a loaded machine a test
# now and then fails for the load alone (a program that ends before its
# first line, a wait that runs out), while a fault fails alone as well. The
# log names each test that was run again and how it ended.
#
#   ctest-rerun.sh BUILD_DIR [ctest options: --timeout, -R, -E, ...]
#   RD_JOBS   tests at once in the first run (default: the number of cores)
#
# With RD_TALLY set, the counts of the run are added to that file
# (scripts/tally.sh): a test that passed alone counts as passed.
set -uo pipefail
. "$(dirname "$0")/tally.sh"
dir=$1
shift
jobs=${RD_JOBS:-$(nproc)}
failed_log=$dir/Testing/Temporary/LastTestsFailed.log
junit=$(cd "$dir" && pwd)/Testing/Temporary/ctest-rerun.xml
rm -f "$failed_log" "$junit"
if ctest --test-dir "$dir" --output-on-failure -j "$jobs" --output-junit "$junit" "$@"; then
  read -r tests failures skipped < <(junit_counts "$junit")
  tally_add "$dir" $((tests - skipped)) 0 "$skipped"
  exit 0
fi

if [ ! -s "$failed_log" ]; then
  echo "ctest-rerun: ctest failed in $dir before any test did"
  tally_add "$dir" 0 0 0 "ctest failed before any test ran"
  exit 1
fi
read -r tests failures skipped < <(junit_counts "$junit")
mapfile -t first < <(cut -d: -f2- "$failed_log")
echo "ctest-rerun: ${#first[@]} failed in the parallel run of $dir; each runs again alone: ${first[*]}"
again=()
for t in "${first[@]}"; do
  name_re="^$(printf '%s' "$t" | sed 's/[][\\.*^$+?()|]/\\&/g')\$"
  if ctest --test-dir "$dir" --output-on-failure -j 1 "$@" -R "$name_re"; then
    echo "ctest-rerun: $t: passed alone: its failure in the parallel run is not counted"
  else
    echo "ctest-rerun: $t: failed again alone: a fault"
    again+=("$t")
  fi
done
tally_add "$dir" $((tests - skipped - ${#again[@]})) ${#again[@]} "$skipped"
if [ ${#again[@]} -gt 0 ]; then
  echo "ctest-rerun: FAILED in $dir: ${again[*]}"
  exit 1
fi
echo "ctest-rerun: every test of $dir passed (${#first[@]} of them on the second, lone run)"
