#!/usr/bin/env bash
# Builds the Debian package as a distribution's build would: the program
# alone (no tests), for /usr, with the compiler and linker flags that
# dpkg-buildflags gives and every hardening feature on (bindnow, fortify,
# PIE, relro, stack protector, ...), in build-deb/. Prints the package's
# path: build-deb/recdrop_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# CMake has no separate preprocessor flags: CPPFLAGS (fortify) go with the
# compiler's.
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DBUILD_TESTING=OFF -DRD_BENCH=OFF \
  "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" >/dev/null
cmake --build build-deb --target recdrop -j "${RD_JOBS:-$(nproc)}" >/dev/null
rm -f build-deb/recdrop_*.deb
(cd build-deb && cpack -G DEB >/dev/null)
echo build-deb/recdrop_*.deb
