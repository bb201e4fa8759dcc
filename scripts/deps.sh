#!/usr/bin/env bash
# Installs on Debian what recdrop needs, only what is missing:
#   deps.sh build   a compiler, CMake, make, Ninja and the terminfo library:
#                   enough to build the program
#   deps.sh         also what the tests, benchmarks and the package checks use
#   deps.sh fuzz    clang with its fuzzer and sanitizer runtimes, for fuzz/
# Another installation running at the same time is waited for (five minutes
# at the most) rather than failing the run.
set -euo pipefail
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v make >/dev/null || need+=(make)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
# The terminal's capabilities are read with ncurses' libtinfo.
[ -f /usr/include/term.h ] || need+=(libtinfo-dev)
if [ "${1:-}" = fuzz ]; then
  command -v clang++ >/dev/null || need+=(clang)
elif [ "${1:-}" != build ]; then
  # The tests: GoogleTest, terminals in tmux, faults injected with strace.
  [ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
  command -v tmux >/dev/null || need+=(tmux)
  command -v strace >/dev/null || need+=(strace)
  # The benchmarks' peak memory figure.
  [ -x /usr/bin/time ] || need+=(time)
  # The Windows build and its tests under wine.
  command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix)
  [ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
  command -v wine >/dev/null || need+=(wine)
  command -v wine64 >/dev/null || [ -x /usr/lib/wine/wine64 ] || need+=(wine64)
  # The 32-bit Windows build (its tests need wine's 32-bit side: below);
  # Xvfb gives wine's own console windows a display.
  command -v i686-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-i686-posix)
  command -v Xvfb >/dev/null || need+=(xvfb)
  # The package checks: the build with the test libraries hidden (unshare),
  # the man page in both renderers, the .deb with its hardening flags, its
  # dependencies and lintian.
  command -v unshare >/dev/null || need+=(util-linux)
  command -v groff >/dev/null || need+=(groff-base)
  command -v mandoc >/dev/null || need+=(mandoc)
  command -v man >/dev/null || need+=(man-db)
  command -v dpkg-buildflags >/dev/null || need+=(dpkg-dev)
  command -v file >/dev/null || need+=(file)
  command -v lintian >/dev/null || need+=(lintian)
  # Shares for the tests and benchmarks: latencyfs (FUSE), a Samba server
  # with smbnetfs as its client, and the stations that log in to it
  # (impacket's SMB2 client, for Debian's python3). Where the machine has
  # no /dev/fuse, their tests skip and say why.
  [ -f /usr/include/fuse3/fuse.h ] || need+=(libfuse3-dev)
  command -v pkg-config >/dev/null || need+=(pkg-config)
  command -v fusermount3 >/dev/null || need+=(fuse3)
  [ -x /usr/sbin/smbd ] || need+=(samba)
  command -v smbpasswd >/dev/null || need+=(samba-common-bin)
  command -v smbnetfs >/dev/null || need+=(smbnetfs)
  /usr/bin/python3 -c 'import impacket.smbconnection' 2>/dev/null || need+=(python3-impacket)
fi
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  echo "Installing with apt-get: ${need[*]}"
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=300 "${need[@]}"
fi
# Wine's 32-bit side, for the tests of the 32-bit Windows build, comes from
# Debian's i386 architecture. Where it cannot be had, the 32-bit program is
# still built and its tests are skipped with a line that says so.
if [ "${1:-}" != build ] && [ "${1:-}" != fuzz ] &&
   [ "$(dpkg --print-architecture 2>/dev/null)" = amd64 ] && [ ! -x /usr/lib/wine/wine ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing with apt-get: wine32:i386"
  if ! { { dpkg --print-foreign-architectures | grep -qx i386 ||
           $sudo dpkg --add-architecture i386; } &&
         $sudo apt-get update -q &&
         DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q \
           --no-install-recommends wine32:i386; }; then
    echo "deps: wine32:i386 could not be installed; the 32-bit Windows tests will be skipped"
  fi
fi
# The fuzzer's runtime comes in the compiler-rt package of clang's own
# version (libclang-rt-14-dev for clang 14), which clang does not pull in.
if [ "${1:-}" = fuzz ] &&
   [ ! -f "$(clang++ -print-runtime-dir)/libclang_rt.fuzzer-x86_64.a" ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  version=$(clang++ -dumpversion | cut -d. -f1)
  echo "Installing with apt-get: libclang-rt-$version-dev"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends \
    -o DPkg::Lock::Timeout=300 "libclang-rt-$version-dev"
fi
