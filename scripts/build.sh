#!/usr/bin/env bash
# Configures and builds recdrop with its tests and benchmarks at build/
# (program build/recdrop).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBUILD_TESTING=ON -DRD_BENCH=ON >/dev/null
cmake --build build -j "${RD_JOBS:-$(nproc)}"
