/*
 * Turns the removal log into console lines, either by undoing the last removal still in force or
 * by listing the log. A real undo is left to the engine, and its result is translated here into a
 * message and a Removals value. The dry run builds the same kind of result from the log and the
 * file's present stamp, so both paths share one set of refusal texts. Entries are read oldest
 * first, so the last one that is done and not undone is the one an undo concerns.
 */
#include "app/undoing.h"

#include <string>
#include <vector>

#include "app/reasons.h"
#include "app/words.h"
#include "platform/platform.h"
#include "recfile/removal_log.h"
#include "screen/console_text.h"

namespace {

std::string Numbers(const LogEntry& e) { return RecordNumbers(e.runs); }

// Sums the lengths of the runs: "5, 9-12" is a run of 1 and a run of 4, so 5 records.
int64_t RecordsOf(const LogEntry& e) {
  int64_t n = 0;
  for (const RemovalRun& r : e.runs) n += r.count;
  return n;
}

// The parts are only views, so temporaries such as a std::to_string result may be passed: they
// live until the full expression ends, after the copy is made.
std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string s;
  for (std::string_view p : parts) s += p;
  return s;
}

// --undo --dry-run: what the undo would put back, or why it would not.
Removals DryUndo(RecordFile& file) {
  UndoResult r;
  std::vector<LogEntry> entries;
  bool damaged = false;
  r.code = ReadLog(file.LogName(), &entries, &damaged);
  const LogEntry* last = nullptr;
  // Each newer candidate replaces the one before, which is then counted as left. With entries A, B
  // (undone) and C, last ends at C and left at 1.
  for (const LogEntry& e : entries) {
    if (!e.done || e.undone) continue;
    if (last != nullptr) ++r.left;
    last = &e;
  }
  if (r.code != platform::kOk || entries.empty()) {
    r.kind = UndoResult::kNoLog;
  } else if (last == nullptr) {
    r.kind = UndoResult::kNothing;
  } else {
    r.entry = *last;
    // Changed is assumed until the length and then the stamp both match. A length that cannot be
    // read counts as different.
    r.kind = UndoResult::kChanged;
    int64_t length = 0;
    r.length_differs = platform::CurrentVfs().Length(file.file, &length) != platform::kOk ||
                       length != last->stamp.length;
    FileStamp now;
    // The stamp is taken with the entry's own split, so that it can be compared with the one in
    // the log.
    if (!r.length_differs && StampOf(file.file, last->stamp.split, &now) == platform::kOk &&
        now == last->stamp)
      r.kind = UndoResult::kDone;
  }
  if (r.kind != UndoResult::kDone) {
    ConsoleWriteLn(UndoRefusalLine(r, file));
    return Removals::kUndoRefused;
  }
  ConsoleWriteLn(Cat({words::kDryUndo, Numbers(r.entry), words::kPutBackRemoved,
                      WhenAndWhere(r.entry.who), words::kDryUndoEnd}));
  return Removals::kDone;
}

}  // namespace

std::string WhenAndWhere(const LogWho& who) {
  std::string s = who.local_time;
  if (!who.station.empty()) s.append(words::kAtStation).append(who.station);
  if (!who.user.empty()) s.append(words::kUserOpen).append(who.user).append(words::kUserClose);
  return s;
}

std::string UndoRefusalLine(const UndoResult& r, const RecordFile& file) {
  const std::string log = ShownName(file.LogName());
  RemovalOutcome outcome;
  switch (r.kind) {
    case UndoResult::kNothing:
      return Cat({words::kUndoNothing, log, words::kUndoNothingEnd});
    case UndoResult::kNoLog:
      // A log that was read but holds no entries has code kOk and gets the same words as a missing
      // one.
      if (r.code == platform::kErrFileNotFound || r.code == platform::kOk)
        return Cat({words::kUndoNoLog, log, words::kUndoNoLogEnd});
      return Cat({words::kLogUnreadable, log, words::kLogUnreadableWhy, CauseInLine(r.code),
                  words::kNothingChanged});
    case UndoResult::kLogDamaged:
      return Cat({words::kUndoDamaged, Numbers(r.entry), words::kUndoDamagedIn, log,
                  words::kUndoDamagedEnd});
    case UndoResult::kChanged:
      return Cat({words::kUndoChanged, Numbers(r.entry), words::kUndoChangedWhen,
                  r.entry.who.local_time,
                  r.length_differs ? words::kUndoChangedLength : words::kUndoChangedContent,
                  words::kUndoChangedEnd});
    case UndoResult::kOtherRecords:
      return Cat({words::kUndoOtherRecords, Numbers(r.entry), words::kUndoOtherRecordsEnd});
    case UndoResult::kBusy:
      return std::string(words::kUndoBusy);
    case UndoResult::kRefused:
      // The outcome serves only to carry the refusal to PassRefusalReason, which words it.
      outcome.refusal = r.refusal;
      return PassRefusalReason(outcome, file.JournalName(), file.LogName());
    case UndoResult::kNoJournal:
      outcome.refusal = RemovalOutcome::Refusal::kNoJournal;
      outcome.cause = r.code;
      return PassRefusalReason(outcome, file.JournalName(), file.LogName());
    case UndoResult::kStopped:
      // Says that nothing was changed, so a resumable stop must not come here; UndoAndSay handles
      // that first.
      return Cat({words::kUndoFailed, CauseInLine(r.code), words::kNothingChanged});
    case UndoResult::kDone:
      break;
  }
  return {};
}

Removals UndoAndSay(FrontEndRun& run) {
  RecordFile& file = run.file;
  if (run.plan.dry_run) return DryUndo(file);
  const UndoResult r = UndoLastRemoval(file, run.plan.command);
  if (r.kind == UndoResult::kStopped && r.resumable) {
    ConsoleWriteLn(Cat({words::kUndoStopped, Numbers(r.entry), words::kUndoStoppedWhy,
                        CauseInLine(r.code), words::kUndoStoppedEnd}));
    return Removals::kDamaged;
  }
  if (r.kind != UndoResult::kDone) {
    ConsoleWriteLn(UndoRefusalLine(r, file));
    return Removals::kUndoRefused;
  }
  ConsoleWriteLn(
      Cat({words::kPutBack, Numbers(r.entry), words::kPutBackRemoved, WhenAndWhere(r.entry.who)}));
  // The records are back by now, so a log that could not be updated adds a warning and the result
  // stays kDone.
  if (r.log_unfinished)
    ConsoleWriteLn(Cat({words::kLogUnfinished, ShownName(file.LogName()), words::kLogUnfinishedWhy,
                        CauseInLine(r.log_code), words::kLogUnfinishedUndo}));
  if (r.left > 0)
    ConsoleWriteLn(Cat({words::kUndoLeft, std::to_string(r.left)}));
  else
    ConsoleWriteLn(words::kNothingLeft);
  return Removals::kDone;
}

int ListLog(RecordFile& file) {
  const std::string log = ShownName(file.LogName());
  std::vector<LogEntry> entries;
  bool damaged = false;
  int64_t length = 0;
  const int code = ReadLog(file.LogName(), &entries, &damaged, &length);
  // A missing log is a normal answer, with kExitDone; any other read error ends in kExitDamaged.
  if (code == platform::kErrFileNotFound) {
    ConsoleWriteLn(Cat({words::kNoLogYet, log, words::kNoLogYetEnd}));
    return platform::kExitDone;
  }
  if (code != platform::kOk) {
    ConsoleWriteLn(Cat({words::kLogUnreadable, log, words::kLogUnreadableWhy, CauseInLine(code)}));
    return platform::kExitDamaged;
  }
  ConsoleWriteLn(Cat({words::kLogHead, log, words::kLogCommand, std::to_string(length),
                      words::kLogBytes, std::to_string(entries.size())}));
  // Damage is only a warning: the entries that could be read are still listed.
  if (damaged) ConsoleWriteLn(words::kLogDamaged);
  // The newest removal that is made and not put back: can it be now?
  const LogEntry* newest = nullptr;
  for (const LogEntry& e : entries)
    if (e.done && !e.undone) newest = &e;
  bool undoable = false;
  // With another record size the stamp is not even taken, and the entry is listed as not undoable.
  if (newest != nullptr && newest->record_size == file.recordSize) {
    FileStamp now;
    undoable = StampOf(file.file, newest->stamp.split, &now) == platform::kOk &&
               now == newest->stamp;
  }
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    const LogEntry& e = *it;
    ConsoleWriteLn(Cat({WhenAndWhere(e.who), words::kLogCommand, e.who.command}));
    std::string line = Cat({words::kLogRemoved, Numbers(e), words::kUserOpen,
                            std::to_string(RecordsOf(e)), words::kLogOf, std::to_string(e.count),
                            words::kUserClose});
    // Only the newest removal in force is marked undoable or not; older ones still in force get no
    // note. Comparing addresses works because entries is not changed after newest is set.
    if (!e.done)
      line += words::kLogNotDone;
    else if (e.undone)
      line.append(words::kLogUndone).append(WhenAndWhere(e.undo));
    else if (&e == newest)
      line += undoable ? words::kLogUndoable : words::kLogNotUndoable;
    ConsoleWriteLn(line);
  }
  return platform::kExitDone;
}
