#!/usr/bin/env bash
# Builds and runs the whole test suite: the Linux build's tests, then the
# Windows build's under wine. A test that fails in the parallel run runs
# again alone and counts only if it fails again (scripts/ctest-rerun.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
# The Windows console's pane tests (Wine*) need the Windows build: the
# Windows run below runs them against it.
bash scripts/ctest-rerun.sh build --timeout 600 -E '^Wine'
bash scripts/test-windows.sh
