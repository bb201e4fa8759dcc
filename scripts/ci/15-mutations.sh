#!/usr/bin/env bash
# The recovery tests against the faults they exist for: each named change
# below breaks one thing that keeps a removal safe (in a copy of the tree,
# built at build-mutants/), and the recovery tests must fail for every one
# of them; a change that no test notices fails this step. A change whose
# text is no longer in its file fails too: the list has gone stale.
#
#   bash scripts/ci/15-mutations.sh [NAME ...]   (default: every change)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
work="$root/build-mutants"
src="$work/src"
rm -rf "$src"
mkdir -p "$src"
git ls-files -z | (cd "$root" && xargs -0 cp --parents -t "$src")

# name @@ file @@ text @@ what it becomes (python string literals)
mutations=(
  "no_whole_checks@@recfile/pass.cpp@@'if (!known || old_quick == e.new_quick[j]) {'@@'if (false) {'"
  "no_flush_before_the_cut@@recfile/pass.cpp@@'bool stopped = written_ > 0 && !file_.FlushChanges();'@@'bool stopped = false;'"
  "blocks_before_their_entries@@recfile/pass.cpp@@'const bool told = journal_ == nullptr || blocks_told_ > b.index'@@'const bool told = true || blocks_told_ > b.index'"
  "a_stopped_pass_drops_its_journal@@recfile/journal.cpp@@'if (kept_ && !changed && !taken_up_) {'@@'if (kept_) {'"
  "a_failed_journal_write_ignored@@recfile/journal.cpp@@'if (code != platform::kOk) Fail(code);\n    }\n    done('@@'(void)code;\n    }\n    done('"
  "old_places_taken_as_new@@recfile/finish.cpp@@'if (!old_known) return is_new ? Held::kNewish : Held::kOld;'@@'if (!old_known) return is_new ? Held::kNew : Held::kOld;'"
  "moves_before_the_log_has_the_removal@@recfile/pass.cpp@@'const bool logged = log_ == nullptr || log_state_ != 0;'@@'const bool logged = true;'"
  "an_undo_without_its_windows_bytes@@recfile/undo.cpp@@'if (from + n > lo) *staged = true;'@@'(void)lo;'"
  "an_undo_of_a_changed_file@@recfile/undo.cpp@@'if (!(now == last->stamp)) return unlock(UndoResult::kChanged);'@@'(void)now;'"
)
wanted=("$@")

# The recovery tests: the engine's durability, the log and the undo, the
# power cuts, the fault sweep and the kill tables of the real program.
unit_filter='DurableTest.*:RemoveRecordsTest.*:RemoveRecordTest.AFailed*:RemovalLogTest.*:UndoTest.*'
app_filter='Passes/PowerCutTest.*:FrontEndTest.AFailure*:Runs/FaultSweepTest.*'
e2e_filter='Passes/JournalKillTest.*:JournalTest.*:UndoTest.*'

cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBUILD_TESTING=ON -DRD_BENCH=OFF >/dev/null
targets=(recdrop recfile_tests app_tests e2e_tests lock_holder)
run_tests() {
  local b="$work/build/tests"
  "$b/recfile_tests" --gtest_filter="$unit_filter" --gtest_brief=1 >"$work/log" 2>&1 &&
    "$b/app_tests" --gtest_filter="$app_filter" --gtest_brief=1 >>"$work/log" 2>&1 &&
    "$b/e2e_tests" --gtest_filter="$e2e_filter" --gtest_brief=1 >>"$work/log" 2>&1
}
cmake --build "$work/build" -j "$(nproc)" --target "${targets[@]}" >/dev/null
run_tests || { echo "mutations: the recovery tests fail without any change"; tail -40 "$work/log"; exit 1; }

missed=()
for m in "${mutations[@]}"; do
  name=${m%%@@*}; rest=${m#*@@}; file=${rest%%@@*}; rest=${rest#*@@}
  text=${rest%%@@*}; change=${rest#*@@}
  if [ ${#wanted[@]} -gt 0 ] && [[ ! " ${wanted[*]} " =~ " $name " ]]; then continue; fi
  cp "$root/$file" "$src/$file"
  if ! python3 - "$src/$file" "$text" "$change" <<'EOF'
import ast, sys
path, old, new = sys.argv[1], ast.literal_eval(sys.argv[2]), ast.literal_eval(sys.argv[3])
s = open(path).read()
if s.count(old) != 1:
    sys.exit(1)
open(path, "w").write(s.replace(old, new))
EOF
  then
    echo "mutations: $name: its text is not (once) in $file any more"
    missed+=("$name(stale)")
    continue
  fi
  start=$SECONDS
  if ! cmake --build "$work/build" -j "$(nproc)" --target "${targets[@]}" >"$work/build.log" 2>&1; then
    echo "mutations: $name: does not build"; tail -20 "$work/build.log"; missed+=("$name(build)")
  elif run_tests; then
    echo "mutations: $name: NOT caught ($((SECONDS - start)) s)"; missed+=("$name")
  else
    echo "mutations: $name: caught ($((SECONDS - start)) s): $(grep -m1 -E '^\[  FAILED  \]' "$work/log" || true)"
  fi
  cp "$root/$file" "$src/$file"
done
cmake --build "$work/build" -j "$(nproc)" --target "${targets[@]}" >/dev/null
if [ ${#missed[@]} -gt 0 ]; then
  echo "mutations: FAILED: ${missed[*]}"
  exit 1
fi
echo "mutations: every change was caught"
