#!/usr/bin/env bash
# What the test scripts count, for the verdict of scripts/test.sh: sourced
# by scripts/ctest-rerun.sh, scripts/test-windows.sh and scripts/test.sh.
#
# Each suite that ran adds one line to the file named by RD_TALLY (when it
# is set), its fields apart by tabs: its name, the tests that passed,
# failed and were skipped, and a note. A test that failed in a parallel run
# and passed alone counts as passed, as the scripts count it.

# The counts of a CTest JUnit file: "TESTS FAILURES SKIPPED".
junit_counts() {  # FILE
  local attr tests=0 failures=0 skipped=0
  for attr in tests failures skipped; do
    local value
    value=$(sed -n "s/^[[:space:]]*$attr=\"\([0-9]*\)\".*/\1/p" "$1" | head -1)
    printf -v "$attr" '%s' "${value:-0}"
  done
  echo "$tests $failures $skipped"
}

# Adds a suite's line: NAME PASSED FAILED SKIPPED [NOTE...]
tally_add() {
  [ -n "${RD_TALLY:-}" ] || return 0
  printf '%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" "${*:5}" >>"$RD_TALLY"
}
