#!/usr/bin/env bash
# Everything (program, tools, tests, benchmarks) once more as a Release
# build (build-werror/) with warnings as errors: the optimiser's inlining
# finds warnings the everyday build does not.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build-werror -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DRD_BENCH=ON \
      -DCMAKE_CXX_FLAGS=-Werror >/dev/null
cmake --build build-werror -j "${RD_JOBS:-$(nproc)}"
