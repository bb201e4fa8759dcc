#include "app/removals.h"

#include "app/reasons.h"
#include "platform/platform.h"
#include "screen/console_text.h"

std::string_view ResultWord(bool ok) { return ok ? "TRUE" : "FALSE"; }

namespace {

// A record that stands at position p now had number p + 1 + the records
// removed before. Runs of numbers as "a-b", separated by ", ".
std::string Numbers(const std::vector<int32_t>& positions, int32_t removed) {
  std::string numbers;
  for (size_t i = 0; i < positions.size();) {
    size_t j = i;
    while (j + 1 < positions.size() && positions[j + 1] == positions[j] + 1) ++j;
    const int64_t first = int64_t{positions[i]} + 1 + removed;
    const int64_t last = int64_t{positions[j]} + 1 + removed;
    if (!numbers.empty()) numbers += ", ";
    numbers += std::to_string(first);
    if (last != first) {
      numbers += '-';
      numbers += std::to_string(last);
    }
    i = j + 1;
  }
  return numbers;
}

constexpr std::string_view kRestore = " Odtworz plik z kopii !";

}  // namespace

std::string DamageLine(const RemovalOutcome& outcome, int32_t removed) {
  std::string line;
  if (outcome.unsure) {
    line = "BLAD : zapis na dysk nieudany, plik moze nie byc skrocony";
    if (!outcome.twice.empty())
      line += " i miec podwojone rekordy nr " + Numbers(outcome.twice, removed);
    line += '.';
  } else {
    line = outcome.twice.empty()
               ? std::string("BLAD : usuwanie przerwane.")
               : "BLAD : usuwanie przerwane, w pliku sa podwojone rekordy nr " +
                     Numbers(outcome.twice, removed) + ".";
    if (outcome.mixed >= 0)
      line += " Rekord nr " + Numbers({outcome.mixed}, removed) +
              " jest czesciowo nadpisany.";
  }
  return line.append(kRestore);
}

std::string_view UnsureTailLine() {
  return "BLAD : zapis na dysk nieudany, plik moze nie byc skrocony. Powtorz "
         "usuwanie !";
}

std::string_view CloseFailedLine() {
  return "BLAD : zamkniecie pliku nieudane, zmiany moga nie byc zapisane na "
         "dysku. Odtworz plik z kopii !";
}

namespace {

void WriteLabel(const Plan& plan, int64_t i) {
  const std::string label = plan.Label(i);
  if (!label.empty()) ConsoleWrite(label);
}

}  // namespace

Removals RemoveAsPlanned(RecordFile& file, const Plan& plan) {
  const int64_t count = plan.RemovalCount();
  int32_t removed = 0;
  for (int64_t next = 0; next < count;) {
    WriteLabel(plan, next);
    // A Ctrl+C held over the removal takes effect after its result words.
    const platform::KeepInterruptsHeld keep;
    RemovalOutcome outcome;
    const int32_t position = plan.Position(next, removed);
    if (position < 0) {
      // A range from 0 or below: every repetition is refused, and the
      // refusal is shown once, with the first.
      ConsoleWriteLn(ResultWord(next == 0 && file.RemoveRecord(position, &outcome)));
      ++next;
      continue;
    }
    file.RemoveRecords(plan.RunsFrom(next, removed), &outcome);
    if (outcome.refusal != RemovalOutcome::Refusal::kNone) {
      // What refused this pass refuses every later one.
      for (int64_t i = next; i < count; ++i) {
        if (i > next) WriteLabel(plan, i);
        ConsoleWriteLn(ResultWord(false));
      }
      ReportLine(PassRefusalReason(outcome.refusal));
      break;
    }
    if (!outcome.complete && !outcome.Damaged()) {
      ConsoleWriteLn(ResultWord(false));
      ++next;
      continue;
    }
    for (int64_t i = next; i < count; ++i) {
      if (i > next) WriteLabel(plan, i);
      ConsoleWriteLn(ResultWord(i - next < outcome.gone));
    }
    if (outcome.Damaged()) {
      ConsoleWriteLn(DamageLine(outcome, removed));
      return Removals::kDamaged;
    }
    break;
  }
  if (!plan.error_line.empty()) ConsoleWriteLn(plan.error_line);
  return Removals::kDone;
}

Removals RemoveTailAndSay(RecordFile& file) {
  RemovalOutcome outcome;
  ConsoleWriteLn(ResultWord(file.RemoveTail(&outcome)));
  if (outcome.refusal != RemovalOutcome::Refusal::kNone)
    ReportLine(PassRefusalReason(outcome.refusal));
  if (!outcome.unsure) return Removals::kDone;
  ConsoleWriteLn(UnsureTailLine());
  return Removals::kDamaged;
}
