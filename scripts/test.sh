#!/usr/bin/env bash
# Builds and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
# The Windows console's pane tests (Wine*) need the Windows build: the
# Windows run below runs them against it.
ctest --test-dir build --output-on-failure -j "${RD_JOBS:-$(nproc)}" --timeout 600 -E '^Wine'
bash scripts/test-windows.sh
