#!/usr/bin/env bash
# The program as a user gets it: the man page renders without a warning,
# `cmake --install` puts exactly the program and the man page under a
# prefix, and the DEB that cpack makes installs with dpkg, after which
# recdrop runs from PATH and man finds its page.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/deps.sh
fail() { echo "30-package: $*" >&2; exit 1; }
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# The test run has configured and built build/; this only brings the
# program up to date.
[ -f build/build.ninja ] ||
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target recdrop -j "${RD_JOBS:-$(nproc)}" >/dev/null

# The default device and those man uses for terminals.
for dev in "" utf8 latin1 ascii; do
  warnings=$(groff -man ${dev:+-T$dev} -ww -z man/recdrop.1 2>&1)
  [ -z "$warnings" ] || fail "groff ${dev:-default device}: $warnings"
done

tmp=$(mktemp -d)
installed_before=$(dpkg-query -W -f='${Status}' recdrop 2>/dev/null || true)
cleanup() {
  rm -rf "$tmp"
  # Leave the machine as it was: a package this check installed goes again.
  if [ "$installed_before" != "install ok installed" ]; then
    $sudo dpkg -r recdrop >/dev/null 2>&1 || true
  fi
}
trap cleanup EXIT

cmake --install build --prefix "$tmp/prefix" >/dev/null
files=$(cd "$tmp/prefix" && find . ! -type d | sort)
[ "$files" = $'./bin/recdrop\n./share/man/man1/recdrop.1' ] ||
  fail "cmake --install put in place:"$'\n'"$files"

out=$(cd build && cpack -G DEB -B "$tmp/deb" 2>&1) || fail "cpack: $out"
deb=$(echo "$tmp"/deb/recdrop_*.deb)
[ -f "$deb" ] || fail "cpack made no .deb"
version=$(dpkg-deb -f "$deb" Version)
[ -n "$(dpkg-deb -f "$deb" Description)" ] || fail "the package has no description"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/recdrop/copyright |
  grep -q '^License: ' || fail "the package's copyright file names no licence"

# Some images leave man pages out of every package; this one is the point.
out=$($sudo dpkg -i --path-include='/usr/share/man/man1/recdrop.1*' "$deb" </dev/null 2>&1) ||
  fail "dpkg -i: $out"
[ "$(command -v recdrop)" = /usr/bin/recdrop ] || fail "recdrop on PATH is $(command -v recdrop)"
[ "$(recdrop --version </dev/null)" = "recdrop $version" ] || fail "recdrop --version: $(recdrop --version)"
[ "$(man -w recdrop)" = /usr/share/man/man1/recdrop.1 ] || fail "man -w recdrop: $(man -w recdrop)"
echo "30-package: recdrop $version installs and runs from PATH; man finds its page"
