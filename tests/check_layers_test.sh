#!/usr/bin/env bash
# Runs the layer check on small trees, one include each, and compares its
# verdict with the expected one.
#
#   bash tests/check_layers_test.sh <path of check_layers.sh>
set -uo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# expected verdict | file | the line it holds
cases='
pass | frames/objects/list.cpp      | #include "frames/objects/shortstr.h"
pass | screen/screen.h              | #include "frames/objects/shortstr.h"
pass | frames/frame.h               | #include "platform/platform.h"
pass | dialogs/msgbox.cpp           | #include "screen/window/window.h"
pass | app/app.cpp                  | #include <string_view>
pass | platform/linux/files.cpp     | #include <unistd.h>
pass | platform/linux/files.cpp     | #include "platform/vt/writer.h"
pass | tests/support/linux/proc.cpp | #include "platform/linux/files.h"
pass | tests/support/linux/proc.cpp | #include "tests/support/fake.h"
pass | tests/support/win32/feed.cpp | #include "platform/win32/files.h"
pass | tests/support/linux/proc.cpp | #include <unistd.h>
pass | tests/app/app_test.cpp       | #include "tests/support/fake.h"
pass | tools/demo.cpp               | #include "platform/vt/writer.h"
pass | bench/move_bench.cpp         | #include <benchmark/benchmark.h>
pass | recfile/locks.cpp            | #include "frames/objects/shortstr.h"
pass | recfile/locks.cpp            | #include "platform/platform.h"
pass | app/app.cpp                  | #include "recfile/locks.h"
pass | app/app.cpp                  | #include "dialogs/msgbox.h"
fail | screen/screen.cpp            | #include "frames/frame.h"
fail | frames/objects/list.cpp      | #include "screen/screen.h"
fail | settings/colors.cpp          | #include "screen/screen.h"
fail | dialogs/events/events.cpp    | #include "dialogs/msgbox.h"
fail | app/app.cpp                  | #include "platform/linux/files.h"
fail | screen/screen.cpp            | #include "platform/vt/writer.h"
fail | app/app.cpp                  | #include "tests/support/fake.h"
fail | platform/vt/writer.cpp       | #include "platform/linux/files.h"
fail | platform/linux/files.cpp     | #include "platform/win32/files.h"
fail | platform/platform.cpp        | #include "platform/vt/writer.h"
fail | tests/support/fake.cpp    | #include "platform/linux/files.h"
fail | app/app.cpp                  | #include "tests/support/linux/proc.h"
fail | screen/screen.cpp            | #include "tests/support/win32/feed.h"
fail | platform/win32/files.cpp     | #include "tests/support/win32/feed.h"
fail | tests/support/linux/proc.cpp | #include "platform/win32/files.h"
fail | dialogs/msgbox.cpp           | #include <unistd.h>
fail | recfile/locks.cpp            | #include <sys/file.h>
fail | recfile/locks.cpp            | #include "locks.h"
fail | recfile/locks.cpp            | #include "dialogs/msgbox.h"
fail | recfile/remove.cpp           | #include "screen/screen.h"
fail | recfile/remove.cpp           | #include "frames/frame.h"
fail | screen/screen.cpp            |   #  include "frames/frame.h"
fail | elsewhere/thing.cpp          | #include <string>
'

# The files the includes above name, all empty.
targets='frames/objects/shortstr.h frames/frame.h screen/screen.h
screen/window/window.h platform/platform.h platform/vt/writer.h
platform/linux/files.h platform/win32/files.h tests/support/fake.h
tests/support/linux/proc.h tests/support/win32/feed.h
dialogs/msgbox.h recfile/locks.h'

failed=0
n=0
while IFS='|' read -r want file line; do
  want=$(echo $want)
  [ -n "$want" ] || continue
  file=$(echo $file)
  n=$((n + 1))
  tree=$work/$n
  for t in $targets; do mkdir -p "$tree/$(dirname "$t")"; : >"$tree/$t"; done
  mkdir -p "$tree/$(dirname "$file")"
  printf '// case %d\n%s\n' "$n" "$line" >"$tree/$file"
  if out=$(bash "$check" "$tree" 2>&1); then got=pass; else got=fail; fi
  if [ "$got" != "$want" ]; then
    echo "FAILED: $file with '$line': expected $want, got $got"
    echo "$out" | sed 's/^/    /'
    failed=1
  fi
done <<<"$cases"
[ $failed = 0 ] && echo "all $n cases as expected"
exit $failed
