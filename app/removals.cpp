#include "app/removals.h"

#include <algorithm>

#include "platform/platform.h"
#include "screen/console_text.h"
#include "screen/screen.h"

std::string_view ResultWord(bool ok) { return ok ? "TRUE" : "FALSE"; }

// A record that stands at position p now had number p + 1 + the records
// removed before.
std::string RecordNumbers(const std::vector<int32_t>& positions, int32_t removed) {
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

std::string DamageLine(const std::vector<int32_t>& twice, int32_t removed) {
  return "BLAD : usuwanie przerwane, w pliku sa podwojone rekordy nr " +
         RecordNumbers(twice, removed) + ". Odtworz plik z kopii !";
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

void WriteLabel(const Plan& plan, int64_t i) {
  const std::string label = plan.Label(i);
  if (!label.empty()) ConsoleWrite(label);
}

}  // namespace

Removals RemoveAsPlanned(RecordFile& file, const Plan& plan) {
  const int64_t count = plan.Removals();
  int32_t removed = 0;
  for (int64_t next = 0; next < count;) {
    WriteLabel(plan, next);
    // Signals are held over the moves and the cut of a pass only: a Ctrl+C
    // that came meanwhile ends the run with the file in its final state,
    // and the words that follow can be stopped at any line.
    RemovalOutcome outcome;
    const int32_t position = plan.Position(next, removed);
    if (position < 0) {
      ConsoleWriteLn(ResultWord(file.RemoveRecord(position, &outcome)));
      ++next;
      continue;
    }
    file.RemoveRecords(plan.RunsFrom(next, removed), &outcome);
    if (!outcome.complete && outcome.twice.empty()) {
      ConsoleWriteLn(ResultWord(false));
      ++next;
      continue;
    }
    if (plan.Label(next).empty()) {
      // A range: its words alone, as many as it has repetitions.
      WriteWordLines(ResultWord(true), outcome.gone);
      WriteWordLines(ResultWord(false), count - next - outcome.gone);
    } else {
      for (int64_t i = next; i < count; ++i) {
        if (i > next) WriteLabel(plan, i);
        ConsoleWriteLn(ResultWord(i - next < outcome.gone));
      }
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
