#include "app/removals.h"

#include <algorithm>

#include "app/ports.h"
#include "app/reasons.h"
#include "app/words.h"
#include "platform/platform.h"
#include "screen/console_text.h"
#include "screen/screen.h"

std::string_view ResultWord(bool ok) { return ok ? words::kTrue : words::kFalse; }

// The record at position p has number p + 1.
std::string RecordNumbers(const std::vector<RemovalRun>& runs) {
  std::string numbers;
  for (size_t i = 0; i < runs.size();) {
    // Runs that touch are written as one.
    const int64_t first = int64_t{runs[i].first} + 1;
    int64_t last = first + runs[i].count - 1;
    while (i + 1 < runs.size() && int64_t{runs[i + 1].first} == last) {
      ++i;
      last += runs[i].count;
    }
    if (!numbers.empty()) numbers += words::kNumbersApart;
    numbers += std::to_string(first);
    if (last != first) {
      numbers += '-';
      numbers += std::to_string(last);
    }
    ++i;
  }
  return numbers;
}

RemovalRequest RequestOf(const Plan& plan) {
  RemovalRequest r;
  switch (plan.form) {
    case Form::kList:
      r.form = RemovalRequest::kList;
      r.numbers = plan.numbers;
      break;
    case Form::kRange:
      r.form = RemovalRequest::kRange;
      r.numbers = {plan.from, plan.to};
      break;
    case Form::kTail:
      r.form = RemovalRequest::kTail;
      r.numbers = {plan.tail};
      break;
    default:
      break;
  }
  return r;
}

namespace {

// A removal made whose log could not be told so: it cannot be undone.
void SayLogUnfinished(const RemovalOutcome& outcome, const RecordFile& file) {
  if (!outcome.log_unfinished) return;
  ConsoleWriteLn(std::string(words::kLogUnfinished) + ShownName(file.LogName()) +
                 std::string(words::kLogUnfinishedWhy) + CauseInLine(outcome.log_cause) +
                 std::string(words::kLogUnfinishedRemoval));
}

// A failure line with its cause at the end, when one is known.
std::string WithCause(std::string line, int cause) {
  if (cause != platform::kOk) line += CauseInLine(cause);
  return line;
}

}  // namespace

int CauseOf(const RemovalOutcome& outcome, const RecordFile& file) {
  return outcome.cause != platform::kOk ? outcome.cause : file.lastError;
}

std::string DamageLine(const RemovalOutcome& outcome, int cause) {
  std::string line;
  if (outcome.unsure) {
    line = words::kUnsure;
    if (!outcome.twice.empty()) line.append(words::kUnsureTwice).append(RecordNumbers(outcome.twice));
    line += '.';
  } else {
    line = outcome.twice.empty()
               ? std::string(words::kStopped)
               : std::string(words::kStoppedTwice) + RecordNumbers(outcome.twice) + ".";
    if (outcome.mixed >= 0)
      line.append(words::kMixed)
          .append(RecordNumbers({RemovalRun{outcome.mixed, 1}}))
          .append(words::kMixedEnd);
  }
  return WithCause(line.append(outcome.resumable ? words::kResume : words::kRestore), cause);
}

std::string UnsureTailLine(bool resumable, int cause) {
  std::string line(words::kUnsure);
  line += '.';
  return WithCause(line.append(resumable ? words::kResume : words::kUnsureTailAgain), cause);
}

std::string CloseFailedLine(int cause) {
  return WithCause(std::string(words::kCloseFailed), cause);
}

void WriteWordLines(std::string_view word, int64_t n) {
  platform::Console& con = platform::CurrentConsole();
  if (!con.TakesLines()) {
    for (int64_t i = 0; i < n; ++i) ConsoleWriteLn(word);
    return;
  }
  // The lines go out in large writes; the screen layer's cells, which
  // windows find under them, get only the last screenful: the rest would
  // scroll out of them anyway.
  constexpr int64_t kLinesPerWrite = 8192;
  std::string line(word);
  line += '\n';
  std::string chunk;
  for (int64_t i = 0; i < std::min(n, kLinesPerWrite); ++i) chunk += line;
  for (int64_t left = n; left > 0 && !con.OutputFailed();) {
    const int64_t k = std::min(left, kLinesPerWrite);
    con.WritePlain(std::string_view(chunk).substr(0, static_cast<size_t>(k) * line.size()));
    left -= k;
  }
  std::string cells;
  const int64_t shown = std::min<int64_t>(n, std::max(ScreenRows, 1));
  for (int64_t i = 0; i < shown; ++i) cells.append(word).append("\r\n");
  WriteRegionText(cells);
}

namespace {

// A removal's result word, ending its line.
void SayResult(FrontEndRun& run, bool ok) {
  if (!ok) ++run.not_removed;
  ConsoleWriteLn(ResultWord(ok));
}

void WriteLabel(const Plan& plan, int64_t i) {
  const std::string label = plan.Label(i);
  if (!label.empty()) ConsoleWrite(label);
}

}  // namespace

Removals RemoveAsPlanned(FrontEndRun& run) {
  RecordFile& file = run.file;
  const Plan& plan = run.plan;
  const int64_t count = plan.RemovalCount();
  for (int64_t next = 0; next < count;) {
    WriteLabel(plan, next);
    AskAbout(plan.file, RecordsAsked(plan, next));
    // Signals are held over the moves and the cut of a pass only: a Ctrl+C
    // that came meanwhile ends the run with the file in its final state,
    // and the words that follow can be stopped at any line.
    RemovalOutcome outcome;
    const int32_t position = plan.Position(next);
    if (position < 0) {
      // A range from 0 or below: every repetition is refused, and the
      // refusal is shown once, with the first.
      SayResult(run, next == 0 && file.RemoveRecord(position, &outcome));
      ++next;
      continue;
    }
    file.RemoveRecords(plan.RunsFrom(next), RequestOf(plan), &outcome);
    if (outcome.refusal != RemovalOutcome::Refusal::kNone) {
      // What refused this pass refuses every later one.
      for (int64_t i = next; i < count; ++i) {
        if (i > next) WriteLabel(plan, i);
        SayResult(run, false);
      }
      ReportLine(PassRefusalReason(outcome, file.JournalName(), file.LogName()));
      break;
    }
    if (!outcome.complete && !outcome.Damaged()) {
      SayResult(run, false);
      ++next;
      continue;
    }
    if (plan.Label(next).empty()) {
      // A range: its words alone, as many as it has repetitions.
      WriteWordLines(ResultWord(true), outcome.gone);
      WriteWordLines(ResultWord(false), count - next - outcome.gone);
      run.not_removed += count - next - outcome.gone;
    } else {
      for (int64_t i = next; i < count; ++i) {
        if (i > next) WriteLabel(plan, i);
        SayResult(run, i - next < outcome.gone);
      }
    }
    SayLogUnfinished(outcome, file);
    if (outcome.Damaged()) {
      ConsoleWriteLn(DamageLine(outcome, CauseOf(outcome, file)));
      return Removals::kDamaged;
    }
    break;
  }
  if (!plan.error_line.empty()) {
    ConsoleWriteLn(plan.error_line);
    ++run.not_removed;
  }
  return Removals::kDone;
}

Removals RemoveTailAndSay(FrontEndRun& run) {
  RecordFile& file = run.file;
  RemovalOutcome outcome;
  SayResult(run, file.RemoveTail(RequestOf(run.plan), &outcome));
  if (outcome.refusal != RemovalOutcome::Refusal::kNone)
    ReportLine(PassRefusalReason(outcome, file.JournalName(), file.LogName()));
  SayLogUnfinished(outcome, file);
  if (!outcome.unsure) return Removals::kDone;
  ConsoleWriteLn(UnsureTailLine(outcome.resumable, CauseOf(outcome, file)));
  return Removals::kDamaged;
}

Removals DryRunAndSay(FrontEndRun& run, int64_t* left) {
  RecordFile& file = run.file;
  const Plan& plan = run.plan;
  const int32_t count = file.RecordCount();
  *left = count;
  if (plan.form == Form::kTail) {
    if (!plan.error_line.empty()) {
      ConsoleWriteLn(plan.error_line);
      ++run.not_removed;
    } else {
      SayResult(run, true);
      *left = std::min<int64_t>(count, plan.tail - 1);
    }
    return Removals::kDone;
  }
  const int64_t n = plan.RemovalCount();
  int64_t gone = 0;
  for (int64_t i = 0; i < n; ++i) {
    WriteLabel(plan, i);
    const int32_t position = plan.Position(i);
    if (position < 0) {
      // Refused as the real run refuses it: once, with its report.
      RemovalOutcome outcome;
      SayResult(run, i == 0 && file.RemoveRecord(position, &outcome));
      continue;
    }
    // A list's positions stand as numbered before the run; every removal
    // of a range takes the record then at NrOd's place.
    const bool there = plan.form == Form::kRange ? position < count - gone : position < count;
    SayResult(run, there);
    gone += there;
  }
  *left = count - gone;
  if (!plan.error_line.empty()) {
    ConsoleWriteLn(plan.error_line);
    ++run.not_removed;
  }
  return Removals::kDone;
}

std::string DryRunCountLine(int64_t left) {
  return std::string(words::kDryRunCount) + std::to_string(left);
}
