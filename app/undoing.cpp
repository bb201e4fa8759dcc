#include "app/undoing.h"

#include <algorithm>

#include "app/app.h"
#include "app/reasons.h"
#include "platform/platform.h"
#include "screen/console_text.h"
#include "recfile/removal_log.h"

namespace {

std::string Numbers(const LogEntry& e) { return RecordNumbers(e.runs, 0); }

int64_t RecordsOf(const LogEntry& e) {
  int64_t n = 0;
  for (const RemovalRun& r : e.runs) n += r.count;
  return n;
}

}  // namespace

std::string WhenAndWhere(const LogWho& who) {
  std::string s = who.local_time;
  if (!who.station.empty()) s += " na stanowisku " + who.station;
  if (!who.user.empty()) s += " (" + who.user + ")";
  return s;
}

std::string UndoRefusalLine(const UndoResult& r, const RecordFile& file) {
  const std::string log = ShownName(file.LogName());
  switch (r.kind) {
    case UndoResult::kNothing:
      return "BLAD : w rejestrze usuniec " + log +
             " nie ma usuniec do cofniecia, nic nie zmieniono";
    case UndoResult::kNoLog:
      if (r.code == platform::kErrFileNotFound || r.code == platform::kOk)
        return "BLAD : nie ma rejestru usuniec " + log + ", nie ma czego cofnac";
      return "BLAD : rejestru usuniec " + log + " nie mozna odczytac (" + CauseWords(r.code) +
             "), nic nie zmieniono";
    case UndoResult::kLogDamaged:
      return "BLAD : usuniete rekordy nr " + Numbers(r.entry) + " w rejestrze usuniec " + log +
             " sa uszkodzone, nic nie zmieniono";
    case UndoResult::kChanged:
      return "BLAD : plik zmienil sie od usuniecia rekordow nr " + Numbers(r.entry) + " (" +
             r.entry.who.local_time + "): " +
             (r.length_differs ? "ma inna dlugosc" : "ma inna zawartosc") +
             ", nic nie zmieniono. Tego usuniecia nie mozna juz cofnac";
    case UndoResult::kOtherRecords:
      return "BLAD : usuniecie rekordow nr " + Numbers(r.entry) +
             " dotyczylo rekordow innej dlugosci, nic nie zmieniono";
    case UndoResult::kBusy:
      return "BLAD : plik jest zablokowany przez inne stanowisko, nic nie zmieniono. "
             "Sprobuj ponownie !";
    case UndoResult::kRefused: {
      RemovalOutcome outcome;
      outcome.refusal = r.refusal;
      return PassRefusalReason(outcome, file.JournalName(), file.LogName());
    }
    case UndoResult::kNoJournal: {
      RemovalOutcome outcome;
      outcome.refusal = RemovalOutcome::Refusal::kNoJournal;
      outcome.cause = r.code;
      return PassRefusalReason(outcome, file.JournalName(), file.LogName());
    }
    case UndoResult::kStopped:
      return "BLAD : cofanie usuniecia nie powiodlo sie (" + CauseWords(r.code) +
             "), nic nie zmieniono";
    case UndoResult::kDone:
      break;
  }
  return {};
}

namespace {

// --undo --dry-run: what the undo would put back, or why it would not;
// nothing locked or written.
Removals DryUndo(RecordFile& file) {
  UndoResult r;
  std::vector<LogEntry> entries;
  bool damaged = false;
  r.code = ReadLog(file.LogName(), &entries, &damaged);
  const LogEntry* last = nullptr;
  for (const LogEntry& e : entries) {
    if (!e.done || e.undone) continue;
    if (last != nullptr) ++r.left;
    last = &e;
  }
  FileStamp now;
  if (r.code != platform::kOk || entries.empty()) {
    r.kind = UndoResult::kNoLog;
  } else if (last == nullptr) {
    r.kind = UndoResult::kNothing;
  } else {
    r.entry = *last;
    r.kind = UndoResult::kChanged;
    int64_t length = 0;
    r.length_differs = platform::CurrentVfs().Length(file.file, &length) != platform::kOk ||
                       length != last->stamp.length;
    if (!r.length_differs && StampOf(file.file, last->stamp.split, &now) == platform::kOk &&
        now == last->stamp)
      r.kind = UndoResult::kDone;
  }
  if (r.kind != UndoResult::kDone) {
    ConsoleWriteLn(UndoRefusalLine(r, file));
    return Removals::kUndoRefused;
  }
  ConsoleWriteLn("Proba (--dry-run): przywrocone bylyby rekordy nr " + Numbers(r.entry) +
                 " usuniete " + WhenAndWhere(r.entry.who) + "; nic nie zmieniono");
  return Removals::kDone;
}

}  // namespace

Removals UndoAndSay(RecordFile& file, const Plan& plan) {
  if (plan.dry_run) return DryUndo(file);
  const UndoResult r = UndoLastRemoval(file, plan.command);
  if (r.kind == UndoResult::kStopped && r.resumable) {
    ConsoleWriteLn("BLAD : cofanie usuniecia rekordow nr " + Numbers(r.entry) + " przerwane (" +
                   CauseWords(r.code) +
                   "). Dokonczy je nastepne uruchomienie programu z tym plikiem !");
    return Removals::kDamaged;
  }
  if (r.kind != UndoResult::kDone) {
    ConsoleWriteLn(UndoRefusalLine(r, file));
    return Removals::kUndoRefused;
  }
  ConsoleWriteLn("Przywrocono rekordy nr " + Numbers(r.entry) + " usuniete " +
                 WhenAndWhere(r.entry.who));
  if (r.log_unfinished)
    ConsoleWriteLn("Uwaga : rejestr usuniec " + ShownName(file.LogName()) +
                   " nie zostal uzupelniony (" + CauseWords(r.log_code) +
                   "): to usuniecie stoi w nim nadal jako wykonane");
  if (r.left > 0)
    ConsoleWriteLn("Pozostalo usuniec do cofniecia: " + std::to_string(r.left));
  else
    ConsoleWriteLn("W rejestrze nie ma juz usuniec do cofniecia");
  return Removals::kDone;
}

int ListLog(RecordFile& file) {
  const std::string log = ShownName(file.LogName());
  std::vector<LogEntry> entries;
  bool damaged = false;
  int64_t length = 0;
  const int code = ReadLog(file.LogName(), &entries, &damaged, &length);
  if (code == platform::kErrFileNotFound) {
    ConsoleWriteLn("Brak rejestru usuniec " + log + ": z tego pliku nic jeszcze nie usunieto");
    return platform::kExitDone;
  }
  if (code != platform::kOk) {
    ConsoleWriteLn("BLAD : rejestru usuniec " + log + " nie mozna odczytac (" + CauseWords(code) +
                   ")");
    return platform::kExitDamaged;
  }
  ConsoleWriteLn("Rejestr usuniec " + log + ": " + std::to_string(length) + " bajtow, usuniec: " +
                 std::to_string(entries.size()));
  if (damaged)
    ConsoleWriteLn("Uwaga : czesc rejestru jest uszkodzona i zostala pominieta");
  // The newest removal that is made and not put back: can it be now?
  const LogEntry* newest = nullptr;
  for (const LogEntry& e : entries)
    if (e.done && !e.undone) newest = &e;
  bool undoable = false;
  if (newest != nullptr && newest->record_size == file.recordSize) {
    FileStamp now;
    undoable = StampOf(file.file, newest->stamp.split, &now) == platform::kOk &&
               now == newest->stamp;
  }
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    const LogEntry& e = *it;
    ConsoleWriteLn(WhenAndWhere(e.who) + ": " + e.who.command);
    std::string line = "  usunieto rekordy nr " + Numbers(e) + " (" +
                       std::to_string(RecordsOf(e)) + " z " + std::to_string(e.count) + ")";
    if (!e.done)
      line += "; nie wykonano (przerwane albo odrzucone)";
    else if (e.undone)
      line += "; cofnieto " + WhenAndWhere(e.undo);
    else if (&e == newest)
      line += undoable ? "; mozna cofnac (--undo)"
                       : "; nie mozna cofnac: plik zmienil sie od tego usuniecia";
    ConsoleWriteLn(line);
  }
  return platform::kExitDone;
}
