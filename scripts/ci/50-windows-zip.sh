#!/usr/bin/env bash
# The Windows package: `cpack -G ZIP` in build-win/ packs recdrop.exe and the
# README as README.txt, nothing else, and the packed program answers
# --version under wine. Reuses build-win/ when the Windows build made it.
set -euo pipefail
cd "$(dirname "$0")/../.."
fail() { echo "50-windows-zip: $*" >&2; exit 1; }
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  echo "50-windows-zip: no mingw-w64 cross compiler, skipped"
  exit 0
fi

[ -f build-win/build.ninja ] ||
  cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake >/dev/null
cmake --build build-win --target recdrop -j "${RD_JOBS:-$(nproc)}" >/dev/null

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
out=$(cd build-win && cpack -G ZIP -B "$tmp/zip" 2>&1) || fail "cpack: $out"
zip=$(echo "$tmp"/zip/recdrop-*-win64.zip)
[ -f "$zip" ] || fail "cpack made no zip"
dir=$(basename "$zip" .zip)
(cd "$tmp" && cmake -E tar xf "$zip")
files=$(cd "$tmp" && find "$dir" ! -type d | sort)
[ "$files" = "$dir/README.txt"$'\n'"$dir/recdrop.exe" ] || fail "the zip holds:"$'\n'"$files"
cmp -s README.md "$tmp/$dir/README.txt" || fail "README.txt is not the README"

if command -v wine >/dev/null; then
  version=${dir#recdrop-}
  version=${version%-win64}
  said=$(cd "$tmp/$dir" && WINEDEBUG=-all wine ./recdrop.exe --version </dev/null 2>/dev/null)
  [ "$said" = "recdrop $version"$'\r' ] || fail "recdrop.exe --version: $said"
fi
echo "50-windows-zip: $(basename "$zip") holds recdrop.exe and README.txt"
