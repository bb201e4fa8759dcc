#!/usr/bin/env bash
# The unit tests once more in an address + undefined-behaviour sanitizer
# build (build-asan/).
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build-asan -G Ninja -DRD_SANITIZE=ON -DBUILD_TESTING=ON -DRD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-asan -j "$(nproc)"
ctest --test-dir build-asan --output-on-failure -j "$(nproc)" -LE 'e2e' --timeout 600
