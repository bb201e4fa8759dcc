#!/usr/bin/env bash
# Builds the Windows program and its tests at build-win/ with mingw-w64 and
# runs them under wine: the unit tests cross-built, and recdrop.exe end to
# end on real files. The tests have a wine prefix of their own in the build
# folder and one wine server for the whole run.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
jobs=${RD_JOBS:-$(nproc)}

cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

export WINEPREFIX=$PWD/build-win/wine
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winedbg.exe=d;mscoree,mshtml="
# One persistent server makes each program start quickly. The prefix is
# made, and wine's own services started, here and not by the first test
# program: they would keep that test's output open, and CTest waiting.
wineserver -p </dev/null >/dev/null 2>&1 || true  # 2: one runs already
trap 'wineserver -k </dev/null >/dev/null 2>&1 || true' EXIT
wine wineboot </dev/null >/dev/null 2>&1 || true

cmake --build build-win -j "$jobs"
# Now and then a program under a busy wine ends at once with no output at
# all, before its first line; a test that fails is run once more.
ctest --test-dir build-win --output-on-failure -j "$jobs" --timeout 600 \
  --repeat until-pass:2
# The Windows console in a tmux pane: tests of the Linux build (build/)
# that run this build's programs under wine.
if [ -f build/CTestTestfile.cmake ]; then
  RD_WIN_BUILD=$PWD/build-win ctest --test-dir build --output-on-failure \
    -j "$jobs" --timeout 600 -R '^Wine'
fi
echo "test-windows: $(($(date +%s) - start)) s"
