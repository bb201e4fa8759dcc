// The reference that the program's removals of a list or a range are held
// against, in the tests and the fuzz target: one RemoveRecord per listed
// number or per repetition of a range, each result printed as it comes, in
// a run that is otherwise the program's own (BeginRun, EndRun).
#pragma once

#include <string>
#include <vector>

#include "app/app.h"
#include "app/ports.h"
#include "platform/platform.h"
#include "screen/console_text.h"

namespace front_end_test {

// How a test run makes the removals of a list or a range.
enum class RemovalMode {
  kOnePass,     // the program's way (RemoveAsPlanned)
  kOneAtATime,  // the reference below
};

// Where removal i of a plan stands once `removed` of the removals before it
// are gone: every listed record removed before a listed one stood in front
// of it; every removal of a range takes the record that then stands at
// NrOd's place.
inline int32_t PositionNow(const Plan& plan, int64_t i, int32_t removed) {
  const int32_t before_the_run = plan.Position(i);
  return plan.form == Form::kList ? before_the_run - removed : before_the_run;
}

// An outcome's positions in the file as it stood before the run, when
// `removed` records in front of them had gone.
inline RemovalOutcome AsBeforeTheRun(RemovalOutcome outcome, int32_t removed) {
  for (RemovalRun& r : outcome.twice) r.first += removed;
  if (outcome.mixed >= 0) outcome.mixed += removed;
  return outcome;
}

// Removal i at the position where the record it stands for is now: a
// failed removal left the file as it was, so only the TRUE ones count (the
// others are counted as not removed, for --strict, as the program counts
// them). A range from 0 or below shows its refusal once: its later
// repetitions are FALSE without asking the engine.
inline Removals RemoveOneAtATime(FrontEndRun& run) {
  RecordFile& file = run.file;
  const Plan& plan = run.plan;
  int32_t removed = 0;
  for (int64_t i = 0; i < plan.RemovalCount(); ++i) {
    const std::string label = plan.Label(i);
    if (!label.empty()) ConsoleWrite(label);
    AskAbout(plan.file, RecordsAsked(plan, i));
    const platform::KeepInterruptsHeld keep;
    RemovalOutcome outcome;
    const int32_t position = PositionNow(plan, i, removed);
    const bool ok = (position >= 0 || i == 0) && file.RemoveRecord(position, &outcome);
    ConsoleWriteLn(ResultWord(ok));
    if (!ok) ++run.not_removed;
    if (outcome.Damaged()) {
      ConsoleWriteLn(DamageLine(AsBeforeTheRun(outcome, removed), CauseOf(outcome, file)));
      return Removals::kDamaged;
    }
    if (ok) ++removed;
  }
  if (!plan.error_line.empty()) {
    ConsoleWriteLn(plan.error_line);
    ++run.not_removed;
  }
  return Removals::kDone;
}

// A whole run of the front end with the ports as at start, on the
// backends and the port installed, its list or range made the given way
// (a dry run's always the program's way).
// Returns the exit code.
inline int RunFrontEndWith(RemovalMode mode, const std::vector<std::string>& args) {
  ResetPorts();
  const Plan plan = ParseArguments(args);
  // A dry run removes nothing: it is the program's own in both modes.
  const bool removals =
      (plan.form == Form::kList || plan.form == Form::kRange) && !plan.dry_run;
  if (mode == RemovalMode::kOnePass || !removals) return RunFrontEnd(plan);
  FrontEndRun run(plan);
  if (const std::optional<int> ended = BeginRun(run)) return *ended;
  return EndRun(run, RemoveOneAtATime(run));
}

}  // namespace front_end_test
