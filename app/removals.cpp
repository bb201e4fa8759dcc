#include "app/removals.h"

#include "platform/platform.h"
#include "screen/console_text.h"

std::string_view ResultWord(bool ok) { return ok ? "TRUE" : "FALSE"; }

// A record that stands at position p now had number p + 1 + the records
// removed before.
std::string DamageLine(const std::vector<int32_t>& twice, int32_t removed) {
  std::string numbers;
  for (size_t i = 0; i < twice.size();) {
    size_t j = i;
    while (j + 1 < twice.size() && twice[j + 1] == twice[j] + 1) ++j;
    const int64_t first = int64_t{twice[i]} + 1 + removed;
    const int64_t last = int64_t{twice[j]} + 1 + removed;
    if (!numbers.empty()) numbers += ", ";
    numbers += std::to_string(first);
    if (last != first) {
      numbers += '-';
      numbers += std::to_string(last);
    }
    i = j + 1;
  }
  return "BLAD : usuwanie przerwane, w pliku sa podwojone rekordy nr " + numbers +
         ". Odtworz plik z kopii !";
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
    if (!outcome.complete && outcome.twice.empty()) {
      ConsoleWriteLn(ResultWord(false));
      ++next;
      continue;
    }
    for (int64_t i = next; i < count; ++i) {
      if (i > next) WriteLabel(plan, i);
      ConsoleWriteLn(ResultWord(i - next < outcome.gone));
    }
    if (!outcome.twice.empty()) {
      ConsoleWriteLn(DamageLine(outcome.twice, removed));
      return Removals::kDamaged;
    }
    break;
  }
  if (!plan.error_line.empty()) ConsoleWriteLn(plan.error_line);
  return Removals::kDone;
}
