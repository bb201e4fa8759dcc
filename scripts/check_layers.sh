#!/usr/bin/env bash
# Checks that includes point down the layers. Every file belongs to the
# target of the deepest folder below that holds it; a file may include
# files of its own folder and of the targets its target may use, directly
# or through them. Tests, tools, benchmarks and fuzz targets sit on top
# and may include anything; they alone may include the test backends of
# tests/support.
# Above platform/, only standard C++ headers are included in angle
# brackets: the system is reached through platform/platform.h. The test
# kit (tests/support) drives the host as platform/ does.
#
#   bash scripts/check_layers.sh [source root]
#
# Prints each include that points the wrong way and exits 1 when there is
# one.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# folder  what its target may use (folders, each bringing what it may use).
# In build order; the README's layout table says the same in words.
uses_table='
platform
platform/vt           platform
platform/linux        platform/vt
platform/win32        platform/vt
tests/support      platform
tests/support/linux tests/support platform/linux
tests/support/win32 tests/support platform/win32
frames/objects        platform
screen                frames/objects
frames                screen
screen/window         frames
settings              frames/objects
dialogs/events        settings screen
dialogs/controls      dialogs/events screen/window
dialogs               dialogs/controls
recfile               frames/objects
recfile/scan          platform
app                   recfile recfile/scan dialogs
tests                 *
tools                 *
bench                 *
fuzz                  *
'

declare -A uses=()
folders=()
while read -r folder rest; do
  [ -n "$folder" ] || continue
  folders+=("$folder")
  uses[$folder]=$rest
done <<<"$uses_table"

# The folders a folder may include from: itself and the closure of its uses.
declare -A reach=()
closure() {
  local f=$1 seen=" $1 " todo=($1) u
  while [ ${#todo[@]} -gt 0 ]; do
    for u in ${uses[${todo[0]}]}; do
      case "$seen" in *" $u "*) ;; *) seen+="$u "; todo+=("$u") ;; esac
    done
    todo=("${todo[@]:1}")
  done
  reach[$f]=$seen
}
for f in "${folders[@]}"; do
  [ "${uses[$f]}" = "*" ] || closure "$f"
done

# The deepest known folder holding a path, or nothing.
folder_of() {
  local dir=${1%/*} f best=""
  [ "$dir" != "$1" ] || dir=""
  for f in "${folders[@]}"; do
    case "$dir/" in "$f"/*) [ ${#f} -le ${#best} ] || best=$f ;; esac
  done
  printf '%s' "$best"
}

# Whether a folder is tests/support or one below it.
is_testing() { case "$1" in tests/support | tests/support/*) return 0 ;; esac; return 1; }

bad=0
report() { echo "$1: $2"; bad=1; }

while IFS= read -r file; do
  from=$(folder_of "$file")
  if [ -z "$from" ]; then
    report "$file" "lies in no layer folder"
    continue
  fi
  top=0
  [ "${uses[$from]}" != "*" ] || top=1
  while IFS= read -r line; do
    num=${line%%:*}
    inc=${line#*:}
    where="$file:$num"
    case "$inc" in
      '<'*)
        name=${inc#<}; name=${name%%>*}
        if [ $top = 0 ] && [ "${from%%/*}" != platform ] && ! is_testing "$from"; then
          case "$name" in
            */* | *.h) report "$where" "includes <$name>; above platform/ only standard C++ headers" ;;
          esac
        fi
        ;;
      '"'*)
        name=${inc#\"}; name=${name%%\"*}
        if [ ! -f "$name" ]; then
          report "$where" "includes \"$name\", which is no file from the source root"
          continue
        fi
        to=$(folder_of "$name")
        if is_testing "$to" && [ $top = 0 ] && ! is_testing "$from"; then
          report "$where" "includes $name; only tests, tools, benchmarks and fuzz targets use tests/support"
        elif [ $top = 0 ]; then
          case "${reach[$from]}" in
            *" $to "*) ;;
            *) report "$where" "includes $name: $from may not use $to" ;;
          esac
        fi
        ;;
    esac
  done < <(grep -n '' "$file" |
             sed -nE 's/^([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*([<"][^>"]*[>"]).*/\1:\2/p')
done < <(find . \( -path './build*' -o -path './.*' \) -prune -o -type f \( -name '*.h' -o -name '*.cpp' \) -print | sed 's#^\./##' | sort)

if [ $bad = 0 ]; then echo "includes point down the layers"; fi
exit $bad
