#!/usr/bin/env bash
# The program as a distribution and a user get it, from the package build
# of scripts/package.sh (build-deb/):
# - the man page, with the version and the release date filled in, renders
#   without a warning in groff (the devices man uses) and in mandoc
#   (-Tlint), and both show its Polish letters; so does the Polish page
#   (UTF-8, read through groff's preconv as man reads it), which has as
#   many sections as the English one and the same exit statuses;
# - `cmake --install` puts the program, the man page, the README and the
#   licence under a prefix, nothing else;
# - the .deb passes lintian (--fail-on error,warning, and no hardening tag
#   even at --pedantic), holds the licence in a machine-readable copyright
#   file and the changelog of its version, installs with dpkg, after which
#   recdrop runs from PATH and man shows its page, and man -L pl the Polish
#   one from usr/share/man/pl/man1/.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/deps.sh
fail() { echo "30-package: $*" >&2; exit 1; }
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# dpkg, waiting (five minutes at most) while another installation holds its
# lock.
dpkg_waiting() {
  local out tries=0
  while ! out=$($sudo dpkg "$@" </dev/null 2>&1); do
    grep -q 'lock' <<<"$out" && [ $tries -lt 300 ] || { echo "$out"; return 1; }
    [ $tries -gt 0 ] || echo "30-package: dpkg waits for the lock another installation holds" >&2
    tries=$((tries + 1))
    sleep 1
  done
}

log=$(mktemp)
deb=$(bash scripts/package.sh 2>"$log") || fail "scripts/package.sh: $(cat "$log")"
rm -f "$log"
version=$(dpkg-deb -f "$deb" Version)
release_date=$(sed -nE 's/^ -- .*, ([0-9]+) ([A-Z][a-z]+) ([0-9]{4}) .*/\1 \2 \3/p' cmake/debian-changelog |
               head -1 | xargs -I{} date -u -d {} +%F)
page=build-deb/man/recdrop.1
page_pl=build-deb/man/pl/recdrop.1

# The man page.
[ "$(sed -n 's/^\.TH //p' "$page")" = "RECDROP 1 $release_date \"recdrop $version\" \"User Commands\"" ] ||
  fail "the man page's heading is $(grep '^\.TH' "$page"), not version $version of $release_date"
for dev in "" utf8 latin1 ascii; do
  warnings=$(groff -man ${dev:+-T$dev} -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "groff ${dev:-default device}: $warnings"
done
warnings=$(mandoc -Tlint "$page" 2>&1) || fail "mandoc -Tlint: $warnings"
[ -z "$warnings" ] || fail "mandoc -Tlint: $warnings"
plain() { sed 's/.\x08//g' | tr -s ' \n' ' '; }
# Both renderers show the Polish letters on a UTF-8 device and the plain
# ones in ASCII.
utf8_words=("DOSTĘP BLOKOWANY SIECIOWO" "Błąd krytyczny" "Próba usunięcia rekordu")
ascii_words=("DOSTEP BLOKOWANY SIECIOWO" "Blad krytyczny" "Proba usuniecia rekordu")
for render in "mandoc -Tutf8" "groff -man -Tutf8" "mandoc -Tascii" "groff -man -Tascii"; do
  case $render in
    *utf8) words=("${utf8_words[@]}") ;;
    *) words=("${ascii_words[@]}") ;;
  esac
  text=$($render "$page" 2>/dev/null | plain)
  for w in "${words[@]}"; do
    grep -qF "$w" <<<"$text" || fail "$render does not show \"$w\""
  done
done
# The Polish page: the same checks, through preconv (-k) as man reads a
# page in UTF-8; its heading as the English one's but for its section name.
[ "$(sed -n 's/^\.TH //p' "$page_pl")" = "RECDROP 1 $release_date \"recdrop $version\" \"Polecenia użytkownika\"" ] ||
  fail "the Polish man page's heading is $(grep '^\.TH' "$page_pl")"
for dev in "" utf8 latin1 ascii; do
  warnings=$(groff -k -man ${dev:+-T$dev} -ww -z "$page_pl" 2>&1)
  [ -z "$warnings" ] || fail "groff ${dev:-default device}, Polish page: $warnings"
done
warnings=$(mandoc -Tlint "$page_pl" 2>&1) || fail "mandoc -Tlint, Polish page: $warnings"
[ -z "$warnings" ] || fail "mandoc -Tlint, Polish page: $warnings"
for render in "mandoc -Tutf8" "groff -k -man -Tutf8"; do
  text=$($render "$page_pl" 2>/dev/null | plain)
  for w in "SKŁADNIA" "DOSTĘP BLOKOWANY SIECIOWO" "REJESTR USUNIĘĆ I COFANIE" "--czekaj"; do
    grep -qF -- "$w" <<<"$text" || fail "$render does not show \"$w\" on the Polish page"
  done
done
[ "$(grep -c '^\.SH' "$page_pl")" = "$(grep -c '^\.SH' "$page")" ] &&
  [ "$(grep -c '^\.SS' "$page_pl")" = "$(grep -c '^\.SS' "$page")" ] ||
  fail "the Polish page has $(grep -c '^\.SH' "$page_pl") sections, the English one $(grep -c '^\.SH' "$page")"
# EXIT STATUS (KOD WYJŚCIA) lists the codes of the program's table, no
# more, no fewer, on both pages.
codes_table=platform/exit_codes.h
if [ -f "$codes_table" ]; then
  in_table=$(sed -nE 's/^ *kExit[A-Za-z]+ *= *([0-9]+),?.*/\1/p' "$codes_table" | sort -nu | xargs)
  for p in "$page:EXIT STATUS" "$page_pl:KOD WYJŚCIA"; do
    in_page=$(awk -v h=".SH ${p#*:}" '/^\.SH/ { in_section = ($0 == h) }
                   in_section && prev == ".TP" { print $2 } { prev = $1 }' "${p%%:*}" | sort -n | xargs)
    [ "$in_table" = "$in_page" ] ||
      fail "${p#*:} of ${p%%:*} lists $in_page; $codes_table has $in_table"
  done
else
  echo "30-package: no $codes_table: the man page's exit statuses are not compared with it"
fi

tmp=$(mktemp -d)
installed_before=$(dpkg-query -W -f='${Status}' recdrop 2>/dev/null || true)
cleanup() {
  rm -rf "$tmp"
  # Leave the machine as it was: a package this check installed goes again.
  if [ "$installed_before" != "install ok installed" ]; then
    dpkg_waiting -r recdrop >/dev/null || true
  fi
}
trap cleanup EXIT

# A plain install.
cmake --install build-deb --prefix "$tmp/prefix" >/dev/null
files=$(cd "$tmp/prefix" && find . ! -type d | sort)
expected='./bin/recdrop
./share/doc/recdrop/LICENSE
./share/doc/recdrop/README.md
./share/man/man1/recdrop.1
./share/man/pl/man1/recdrop.1'
[ "$files" = "$expected" ] || fail "cmake --install put in place:"$'\n'"$files"
cmp -s "$page" "$tmp/prefix/share/man/man1/recdrop.1" || fail "the installed man page is not the configured one"
cmp -s "$page_pl" "$tmp/prefix/share/man/pl/man1/recdrop.1" || fail "the installed Polish page is not the configured one"

# The package.
lintian_out=$(lintian --fail-on error,warning "$deb" 2>&1) || fail "lintian: $lintian_out"
pedantic=$(lintian --pedantic --display-info "$deb" 2>&1 | grep -v 'running with root privileges' || true)
echo "30-package: lintian --pedantic --display-info: ${pedantic:-nothing to say}"
! grep -q 'hardening-' <<<"$pedantic" || fail "lintian finds hardening missing: $pedantic"
mkdir "$tmp/deb"
dpkg-deb -x "$deb" "$tmp/deb"
doc=$tmp/deb/usr/share/doc/recdrop
grep -qx 'License: MIT' "$doc/copyright" || fail "the copyright file names no MIT licence"
grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' LICENSE)" "$doc/copyright" ||
  fail "the copyright file lacks the notice of LICENSE"
# The terms: the paragraph after the second "License: MIT", one space in
# front of each line and blank lines as ".".
[ "$(awk '/^License: MIT$/ { n++; next } n == 2' "$doc/copyright" |
     sed -e 's/^ //' -e 's/^\.$//')" = "$(sed -e '1,/^Copyright/d' LICENSE | sed '/./,$!d')" ] ||
  fail "the copyright file's licence text is not that of LICENSE"
[ "$(zcat "$doc/changelog.gz" | head -1 | cut -d' ' -f1-2)" = "recdrop ($version)" ] ||
  fail "changelog.gz does not start with version $version: $(zcat "$doc/changelog.gz" | head -1)"

dpkg-deb -c "$deb" | grep -q ' \./usr/share/man/pl/man1/recdrop\.1\.gz$' ||
  fail "the package holds no usr/share/man/pl/man1/recdrop.1.gz"
# Some images leave man pages out of every package; this one is the point.
out=$(dpkg_waiting -i --path-include='/usr/share/man/man1/recdrop.1*' \
                      --path-include='/usr/share/man/pl/man1/recdrop.1*' "$deb") ||
  fail "dpkg -i: $out"
[ "$(command -v recdrop)" = /usr/bin/recdrop ] || fail "recdrop on PATH is $(command -v recdrop)"
[ "$(recdrop --version </dev/null)" = "recdrop $version" ] || fail "recdrop --version: $(recdrop --version)"
[ "$(man -w recdrop)" = /usr/share/man/man1/recdrop.1.gz ] || fail "man -w recdrop: $(man -w recdrop)"
shown=$(MANWIDTH=80 man -P cat recdrop 2>/dev/null | plain)
for words in "SHARED DRIVES" "recdrop $version" "Copyright"; do
  grep -qF "$words" <<<"$shown" || fail "man recdrop does not show \"$words\""
done
[ "$(man -L pl -w recdrop)" = /usr/share/man/pl/man1/recdrop.1.gz ] ||
  fail "man -L pl -w recdrop: $(man -L pl -w recdrop)"
shown=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -L pl -P cat recdrop 2>/dev/null | plain)
for words in "DYSKI SIECIOWE" "recdrop $version" "SKŁADNIA"; do
  grep -qF "$words" <<<"$shown" || fail "man -L pl recdrop does not show \"$words\""
done
echo "30-package: $(basename "$deb") passes lintian, installs and runs from PATH; man shows its page, man -L pl the Polish one"
