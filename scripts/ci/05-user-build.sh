#!/usr/bin/env bash
# The build a user makes from a fresh clone needs only a compiler, CMake and
# make: `cmake -S . -B build && cmake --build build`, with the test
# libraries out of sight. They are hidden in a mount namespace of this step
# (empty file systems mounted over GoogleTest's headers, its CMake files and
# its sources), and the build is made in build-user/: the configure step says
# once that the tests are off, the program builds and runs, no test program
# is built, and asking for the tests stops the configure step with what is
# missing.
set -euo pipefail
self=$(realpath "$0")
cd "$(dirname "$0")/../.."
bash scripts/deps.sh build
fail() { echo "05-user-build: $*" >&2; exit 1; }

if [ "${RD_GTEST_HIDDEN:-}" != 1 ]; then
  hide=()
  for path in /usr/include/gtest /usr/include/gmock /usr/src/googletest \
              /usr/lib/*/cmake/GTest /usr/lib/*/cmake/GMock /usr/lib/cmake/GTest; do
    [ -d "$path" ] && hide+=("$path")
  done
  if [ ${#hide[@]} -eq 0 ]; then
    echo "05-user-build: no GoogleTest installed here: nothing to hide"
  elif unshare -m true 2>/dev/null; then
    echo "05-user-build: hiding ${hide[*]}"
    exec unshare -m bash -c '
      for path in "${@:2}"; do mount -t tmpfs -o ro,size=4k tmpfs "$path" || exit 1; done
      RD_GTEST_HIDDEN=1 exec bash "$1"' - "$self" "${hide[@]}"
  else
    # Without a mount namespace the package search alone is turned off.
    echo "05-user-build: no mount namespace here (unshare -m refused):" \
         "GoogleTest is kept from CMake's package search only"
    export CMAKE_ARGS_HIDE=-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
  fi
fi
[ "${RD_GTEST_HIDDEN:-}" != 1 ] || [ ! -e /usr/include/gtest/gtest.h ] ||
  fail "GoogleTest's headers are still in sight"

rm -rf build-user build-user-tests
out=$(cmake -S . -B build-user ${CMAKE_ARGS_HIDE:-} 2>&1) || fail "configure: $out"
[ "$(grep -c 'tests are off' <<<"$out")" = 1 ] ||
  fail "the configure step does not say once that the tests are off:"$'\n'"$out"
out=$(cmake --build build-user -j "${RD_JOBS:-$(nproc)}" 2>&1) || fail "build: $out"
[ "$(build-user/recdrop --version </dev/null)" = "recdrop $(sed -nE 's/^project\(recdrop VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)" ] ||
  fail "build-user/recdrop --version: $(build-user/recdrop --version </dev/null)"
tests=$(find build-user -name '*_tests' -type f)
[ -z "$tests" ] || fail "test programs were built: $tests"

if out=$(cmake -S . -B build-user-tests -DBUILD_TESTING=ON ${CMAKE_ARGS_HIDE:-} 2>&1); then
  fail "the configure step with -DBUILD_TESTING=ON went through without GoogleTest"
fi
grep -q 'BUILD_TESTING is on, but the tests need GoogleTest' <<<"$out" ||
  fail "-DBUILD_TESTING=ON without GoogleTest says:"$'\n'"$out"
rm -rf build-user-tests
echo "05-user-build: the program builds with the test libraries hidden; tests off, said once"
