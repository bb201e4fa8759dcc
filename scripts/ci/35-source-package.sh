#!/usr/bin/env bash
# The source package: `cpack --config build/CPackSourceConfig.cmake -G TGZ`
# packs what the repository holds and nothing of the build folders, wine
# prefixes, samples or editor files beside it (in a git checkout: exactly
# the files git tracks), under one folder recdrop-<version>/. Unpacked, it
# builds with the plain commands of a user.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/deps.sh build
fail() { echo "35-source-package: $*" >&2; exit 1; }

# The packing rules come from configuring build/ (made by the test run, or
# here as the test run makes it).
if [ -f build/CMakeCache.txt ]; then
  cmake build >/dev/null
else
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
out=$(cpack --config build/CPackSourceConfig.cmake -G TGZ -B "$tmp" 2>&1) || fail "cpack: $out"
tarball=$(echo "$tmp"/recdrop-*.tar.gz)
[ -f "$tarball" ] || fail "cpack made no recdrop-<version>.tar.gz: $(ls "$tmp")"
top=$(basename "$tarball" .tar.gz)

listed=$(tar -tzf "$tarball" | grep -v '/$' | sort)
outside=$(grep -v "^$top/" <<<"$listed" || true)
[ -z "$outside" ] || fail "files outside $top/:"$'\n'"$outside"
packed=$(sed "s#^$top/##" <<<"$listed")
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  tracked=$(git ls-files | sort)
  extra=$(comm -23 <(echo "$packed") <(echo "$tracked"))
  missing=$(comm -13 <(echo "$packed") <(echo "$tracked"))
  [ -z "$extra$missing" ] ||
    fail "the source package differs from what git tracks:"$'\n'"packed, not tracked: ${extra:-none}"$'\n'"tracked, not packed: ${missing:-none}"
else
  echo "35-source-package: not a git checkout: its files are not compared with git's"
  built=$(grep -E '^(build[^/]*|sample)/' <<<"$packed" || true)
  [ -z "$built" ] || fail "the source package holds build output:"$'\n'"$(head <<<"$built")"
fi

tar -xzf "$tarball" -C "$tmp"
src=$tmp/$top
out=$(cmake -S "$src" -B "$src/build" -DBUILD_TESTING=OFF 2>&1) || fail "configure: $out"
out=$(cmake --build "$src/build" -j "${RD_JOBS:-$(nproc)}" 2>&1) || fail "build: $out"
said=$("$src/build/recdrop" --version </dev/null)
[ "$said" = "recdrop ${top#recdrop-}" ] || fail "the unpacked build's recdrop --version: $said"
echo "35-source-package: $(basename "$tarball") holds the $(wc -l <<<"$packed") tracked files and builds"
