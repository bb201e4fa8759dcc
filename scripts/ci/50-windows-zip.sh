#!/usr/bin/env bash
# The Windows packages as a Windows user gets them: `cpack -G ZIP` in
# build-win/ (64-bit) and build-win32/ (32-bit) packs recdrop.exe, the
# Polish user's guide PRZECZYTAJ.TXT (CR LF, UTF-8 with a byte-order
# mark), LICENSE.TXT and INNE-LICENCJE.TXT, nothing else. Each zip is
# unpacked into a folder whose path has spaces and Polish letters, and the
# program is run from there under wine; the version of its resource is the
# one it prints with --version. Reuses the builds the Windows run made.
set -euo pipefail
cd "$(dirname "$0")/../.."
fail() { echo "50-windows-zip: $*" >&2; exit 1; }
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  echo "50-windows-zip: no mingw-w64 cross compiler, skipped"
  exit 0
fi
export WINEDEBUG=-all
jobs=${RD_JOBS:-$(nproc)}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The guide as the program speaks: the damage line, the line of a removal
# finished from its journal and the parts of the line that refuses a
# journal, as the program prints them.
said_lines=()
for literal in '"BLAD : usuwanie przerwane, w pliku sa podwojone rekordy nr "' \
               '"Dokonczono przerwane usuwanie rekordow nr "' \
               '" nie zgadza sie z plikiem, plik nie zostal zmieniony"' \
               '". Odtworz plik z kopii i usun dziennik !"'; do
  line=$(grep -hoF -- "$literal" app/*.h app/*.cpp | head -1 | sed 's/^"//; s/"$//')
  [ -n "$line" ] || fail "no $literal in app/"
  said_lines+=("$line")
done

check_zip() {  # BUILD_DIR TOOLCHAIN SUFFIX OBJDUMP_FORMAT
  local build=$1 toolchain=$2 suffix=$3 format=$4
  [ -f "$build/build.ninja" ] ||
    cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" >/dev/null
  cmake --build "$build" --target recdrop -j "$jobs" >/dev/null
  local out
  out=$(cd "$build" && cpack -G ZIP -B "$tmp/zip$suffix" 2>&1) || fail "cpack: $out"
  local zip
  zip=$(echo "$tmp/zip$suffix"/recdrop-*-"$suffix".zip)
  [ -f "$zip" ] || fail "cpack made no $suffix zip"
  local name
  name=$(basename "$zip" .zip)
  local where="$tmp/Pobrane pliki/Zażółć gęślą jaźń $suffix"
  mkdir -p "$where"
  (cd "$where" && cmake -E tar xf "$zip")
  local dir="$where/$name"
  local files
  files=$(cd "$dir" && find . ! -type d | sort | tr '\n' ' ')
  [ "$files" = "./INNE-LICENCJE.TXT ./LICENSE.TXT ./PRZECZYTAJ.TXT ./recdrop.exe " ] ||
    fail "$name holds: $files"
  "${RD_OBJDUMP:-x86_64-w64-mingw32-objdump}" -f "$dir/recdrop.exe" | grep -q "file format $format" ||
    fail "$name: recdrop.exe is not $format"

  # The texts: CR LF only; the guide UTF-8 with a byte-order mark.
  local guide="$dir/PRZECZYTAJ.TXT"
  [ "$(head -c 3 "$guide" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
    fail "$name: PRZECZYTAJ.TXT has no byte-order mark"
  iconv -f UTF-8 -t UTF-8 "$guide" >/dev/null || fail "$name: PRZECZYTAJ.TXT is not UTF-8"
  local text
  for text in "$guide" "$dir/LICENSE.TXT" "$dir/INNE-LICENCJE.TXT"; do
    local lf cr crlf
    lf=$(tr -cd '\n' <"$text" | wc -c)
    cr=$(tr -cd '\r' <"$text" | wc -c)
    crlf=$(LC_ALL=C grep -c $'\r$' "$text")
    [ "$lf" -gt 0 ] && [ "$lf" = "$crlf" ] && [ "$cr" = "$lf" ] ||
      fail "$name: $(basename "$text") has line ends other than CR LF"
  done
  cmp -s <(sed 's/$/\r/' LICENSE) "$dir/LICENSE.TXT" || fail "$name: LICENSE.TXT is not LICENSE"
  grep -q "winpthreads" "$dir/INNE-LICENCJE.TXT" || fail "$name: no winpthreads notice"
  local want
  for want in "${said_lines[@]}" 'recdrop.exe 2019W417.3 $C' "'\$C'" "kolory.qz" "LICENSE.TXT" \
              "INNE-LICENCJE.TXT" "Nacisnij dowolny klawisz..." 'pushd \\serwer\' \
              '"D:\Dane KPR\2019\2019W417.3"' "--czekaj" "--strict" "FALSE" \
              "recdrop: 2019W417.4: nie ma takiego pliku"; do
    grep -qF -- "$want" "$guide" || fail "$name: PRZECZYTAJ.TXT does not say: $want"
  done

  command -v wine >/dev/null || { echo "50-windows-zip: $name: no wine, not run"; return; }
  # The program run from the unpacked folder; the version it says is the
  # version of its resource.
  local said
  said=$(cd "$dir" && wine ./recdrop.exe --version </dev/null 2>/dev/null | tr -d '\r')
  local version=${name#recdrop-}
  version=${version%-"$suffix"}
  [ "$said" = "recdrop $version" ] || fail "$name: recdrop.exe --version: $said"
  for ((k = 1; k <= 5; k++)); do printf '%-1024s' "record $k"; done >"$dir/2019W417.3"
  said=$(cd "$dir" && wine ./recdrop.exe 2019W417.3 2 </dev/null 2>&1 | tr -d '\r')
  echo "$said" | grep -qx "Nr :2 TRUE" || fail "$name: a removal from the folder said: $said"
  [ "$(stat -c %s "$dir/2019W417.3")" = 4096 ] || fail "$name: the removal left the file as it was"
  local helper=build-win/support/version_of.exe
  [ -f "$helper" ] || cmake --build build-win --target version_of -j "$jobs" >/dev/null
  local resource
  resource=$(wine "$helper" "$dir/recdrop.exe" </dev/null 2>/dev/null | tr -d '\r')
  for want in "FileVersion=$version" "ProductVersion=$version" "Fixed=$version.0" \
              "OriginalFilename=recdrop.exe" "SupportedOS=4"; do
    echo "$resource" | grep -qx -- "$want" || fail "$name: resource: no $want in: $resource"
  done
  echo "50-windows-zip: $name.zip: recdrop.exe (resource $version), PRZECZYTAJ.TXT, LICENSE.TXT, INNE-LICENCJE.TXT; runs from \"$(basename "$where")\""
}

export WINEPREFIX=$PWD/build-win/wine
check_zip build-win cmake/mingw-w64.cmake win64 pei-x86-64
if command -v i686-w64-mingw32-g++-posix >/dev/null; then
  RD_OBJDUMP=i686-w64-mingw32-objdump check_zip build-win32 cmake/mingw-w64-i686.cmake win32 pei-i386
else
  echo "50-windows-zip: SKIPPED the 32-bit zip: no i686-w64-mingw32-g++-posix"
fi
