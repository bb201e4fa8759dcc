#!/usr/bin/env bash
# Builds and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j "${RD_JOBS:-$(nproc)}" --timeout 600
bash scripts/test-windows.sh
