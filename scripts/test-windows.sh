#!/usr/bin/env bash
# Builds the Windows program and its tests with mingw-w64 and runs them
# under wine: the 64-bit build at build-win/ (unit tests, recdrop.exe end
# to end on real files, the console in tmux panes) and the 32-bit build at
# build-win32/ (unit tests and the end-to-end table under wine's 32-bit
# side, where it is installed). Each build has a wine prefix of its own in
# its folder and one wine server for the whole run. First, the program
# alone is built as a user without wine would build it. With RD_TALLY set,
# each suite's counts are added to that file (scripts/tally.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/tally.sh
start=$(date +%s)
jobs=${RD_JOBS:-$(nproc)}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winedbg.exe=d;mscoree,mshtml="

# The build lines of a user: a compiler and CMake, no wine, no GoogleTest
# sources needed; the tests switch themselves off and say so.
# The tools stay in one place from run to run: the build's cache keeps
# their paths.
userbin=$PWD/build-win-user.tools
rm -rf "$userbin"
mkdir -p "$userbin"
for tool in cmake ninja $(cd /usr/bin && ls x86_64-w64-mingw32-*); do
  ln -s "$(command -v "$tool")" "$userbin/$tool"
done
said=$(env PATH="$userbin" cmake -S . -B build-win-user -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release 2>&1)
echo "$said" | grep -q "recdrop: tests are off: .*wine on PATH" || {
  echo "test-windows: the build without wine did not switch the tests off:"
  echo "$said"
  exit 1
}
env PATH="$userbin" cmake --build build-win-user -j "$jobs" >/dev/null
[ -f build-win-user/recdrop.exe ]
echo "test-windows: built build-win-user/recdrop.exe without wine on PATH"

# A prefix made by another wine installation (before wine32 came, say)
# cannot start programs: it is made anew.
wine_stamp="$(wine --version) $(ls /usr/lib/wine/ 2>/dev/null | tr '\n' ' ')"
prefix_for() {  # BUILD_DIR
  local prefix=$1/wine
  if [ -d "$prefix" ] && [ "$(cat "$prefix/.recdrop-wine" 2>/dev/null)" != "$wine_stamp" ]; then
    rm -rf "$prefix"
  fi
  export WINEPREFIX=$PWD/$prefix
  # One persistent server makes each program start quickly. The prefix is
  # made, and wine's own services started, here and not by the first test
  # program: they would keep that test's output open, and CTest waiting.
  wineserver -p </dev/null >/dev/null 2>&1 || true  # 2: one runs already
  wine wineboot </dev/null >/dev/null 2>&1 || true
  echo "$wine_stamp" >"$prefix/.recdrop-wine"
}

# Runs the tests of a build; every test that failed in the parallel run is
# run again alone, and only one that fails again fails the run. The log
# says which happened, and of a test that ended at once with no output of
# its own (wine now and then ends a program before its first line under
# load, or fails to start it, saying only "Application could not be
# started" / "ShellExecuteEx failed") that it was wine's start.
run_tests() {  # NAME BUILD_DIR CTEST_ARGS...
  local suite=$1 dir=$2
  shift 2
  local rc=0
  local junit=$PWD/$dir/Testing/Temporary/test-windows.xml
  rm -f "$junit"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600 \
    --output-junit "$junit" "$@" || rc=$?
  local tests=0 failures=0 skipped=0
  [ -f "$junit" ] && read -r tests failures skipped < <(junit_counts "$junit")
  if [ "$rc" = 0 ]; then
    tally_add "$suite" $((tests - skipped)) 0 "$skipped"
    return 0
  fi
  local failed=$dir/Testing/Temporary/LastTestsFailed.log
  local log=$dir/Testing/Temporary/LastTest.log
  if [ ! -f "$failed" ]; then
    tally_add "$suite" 0 0 0 "ctest failed before any test ran"
    return "$rc"
  fi
  local name kind names=() kinds=() real=()
  while IFS= read -r name; do
    name=${name#*:}
    # The lines between the output's rule and its end.
    if awk -v t="$name" '
        $0 ~ "^[0-9]+/[0-9]+ Test: " && substr($0, index($0, "Test: ") + 6) == t { on = 1; next }
        on && /^-+$/ { body = 1; next }
        on && body && /^<end of output>$/ { exit found ? 1 : 0 }
        on && body && /^(Application could not be started|ShellExecuteEx failed)/ { next }
        on && body && NF { found = 1 }
      ' "$log"; then
      kinds+=("ended with no output of its own")
    else
      kinds+=("failed in the parallel run")
    fi
    names+=("$name")
  done <"$failed"
  local i pattern
  for i in "${!names[@]}"; do
    name=${names[$i]}
    kind=${kinds[$i]}
    pattern="^$(printf '%s' "$name" | sed 's/[][().*+?^$|\\/]/\\&/g')\$"
    if ctest --test-dir "$dir" --output-on-failure --timeout 600 -R "$pattern" >/dev/null; then
      echo "test-windows: $name $kind; alone it passed"
    else
      echo "test-windows: $name $kind and failed again alone: a failure"
      ctest --test-dir "$dir" --output-on-failure --timeout 600 -R "$pattern" | tail -40 || true
      real+=("$name")
    fi
  done
  tally_add "$suite" $((tests - skipped - ${#real[@]})) ${#real[@]} "$skipped"
  [ ${#real[@]} = 0 ]
}

cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
prefix_for build-win
trap 'rm -rf "$userbin"; wineserver -k </dev/null >/dev/null 2>&1 || true' EXIT
cmake --build build-win -j "$jobs"
run_tests build-win build-win
# The Windows console in a tmux pane: tests of the Linux build (build/)
# that run this build's programs under wine.
if [ -f build/CTestTestfile.cmake ]; then
  export RD_WIN_BUILD=$PWD/build-win
  run_tests "build (Wine)" build -R '^Wine'
  unset RD_WIN_BUILD
fi
wineserver -k </dev/null >/dev/null 2>&1 || true
echo "test-windows: 64-bit: $(($(date +%s) - start)) s"

# The 32-bit program: built where the compiler is; its unit tests and the
# end-to-end table run where wine's 32-bit side is installed.
start32=$(date +%s)
if ! command -v i686-w64-mingw32-g++-posix >/dev/null; then
  echo "test-windows: SKIPPED the 32-bit build: no i686-w64-mingw32-g++-posix"
  tally_add build-win32 0 0 0 "not built: no i686-w64-mingw32-g++-posix"
elif [ ! -x /usr/lib/wine/wine ]; then
  cmake -S . -B build-win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
  cmake --build build-win32 -j "$jobs" >/dev/null
  echo "test-windows: built build-win32/recdrop.exe; SKIPPED its tests: no 32-bit wine (wine32)"
  tally_add build-win32 0 0 0 "its tests did not run: no 32-bit wine (wine32)"
else
  cmake -S . -B build-win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
  prefix_for build-win32
  cmake --build build-win32 -j "$jobs"
  run_tests build-win32 build-win32
  wineserver -k </dev/null >/dev/null 2>&1 || true
fi
echo "test-windows: 32-bit: $(($(date +%s) - start32)) s"
echo "test-windows: $(($(date +%s) - start)) s"
