#!/usr/bin/env bash
# Builds and runs the whole test suite: the Linux build's tests, then the
# Windows build's under wine. A test that fails in the parallel run runs
# again alone and counts only if it fails again (scripts/ctest-rerun.sh).
# Every suite runs, also after one has failed; the last line is the verdict
# over all of them: the tests passed, failed and skipped, and the time the
# whole took. The exit status is not 0 when a test failed or a suite could
# not run its tests.
set -uo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
RD_TALLY=$(mktemp)
export RD_TALLY
trap 'rm -f "$RD_TALLY"' EXIT
status=0
notes=()
if bash scripts/build.sh; then
  # The Windows console's pane tests (Wine*) need the Windows build: the
  # Windows run below runs them against it.
  bash scripts/ctest-rerun.sh build --timeout 600 -E '^Wine' || status=1
  bash scripts/test-windows.sh || {
    status=1
    grep -q '^build-win	' "$RD_TALLY" || notes+=("scripts/test-windows.sh ended before its tests ran")
  }
else
  status=1
  notes+=("the build failed: no test ran")
fi
# The suites' notes (a suite that could not run), then the sums.
while IFS=$'\t' read -r suite _ _ _ note; do
  [ -n "$note" ] && notes+=("$suite: $note")
done <"$RD_TALLY"
read -r passed failed skipped < <(awk -F'\t' '{ p += $2; f += $3; s += $4 }
                                   END { print p + 0, f + 0, s + 0 }' "$RD_TALLY")
[ "$failed" -gt 0 ] && status=1
verdict="$passed passed, $failed failed, $skipped skipped in $(($(date +%s) - start)) s"
if [ ${#notes[@]} -gt 0 ]; then
  joined=$(printf '%s; ' "${notes[@]}")
  verdict+=" (${joined%; })"
fi
echo "$verdict"
exit "$status"
