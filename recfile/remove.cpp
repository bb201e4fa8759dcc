// Removing records: under a whole-file lock on the file at its name every
// later record moves down by the number of removed records in front of it,
// in blocks, front to back; the moved records are flushed to the disk, then
// the file is cut once after the new last record and the cut flushed.
#include <algorithm>

#include "platform/platform.h"
#include "recfile/journal.h"
#include "recfile/pass.h"
#include "recfile/recfile.h"
#include "recfile/removal_log.h"
#include "recfile/reports.h"

namespace {

// Files renamed over the name, one after another, that a change follows
// before it gives up.
constexpr int kReopensAtMost = 30;

}  // namespace

// While this program waited for the lock (in its tries, or in the question,
// which a user may leave open for minutes), another process may have
// deleted the file or renamed another file over its name: the file still
// open is then no longer the one the user named. A file renamed over the
// name is opened in its place and locked (the removal's positions mean the
// same in it: nothing was changed yet); a name that leads nowhere, or whose
// file cannot be told, refuses the change.
bool RecordFile::LockFileAtName(RemovalOutcome* outcome) {
  using platform::AtName;
  for (int reopens = 0;; ++reopens) {
    waitedForLock_ = false;
    if (!LockAllWaiting(WaitAsk)) return false;
    // Granted at the first try: there was no wait for anyone to put
    // another file at the name (and the look-ups cost round trips).
    if (!waitedForLock_ && reopens == 0) return true;
    AtName at = AtName::kNothing;
    const int code = platform::CurrentVfs().Identify(file, hostName_, &at);
    if (code == platform::kOk && at == AtName::kThisFile) return true;
    UnlockAllIfLocked();
    if (code != platform::kOk) {
      outcome->refusal = RemovalOutcome::Refusal::kNameUnchecked;
      outcome->cause = code;
      return false;
    }
    if (at == AtName::kNothing) {
      outcome->refusal = RemovalOutcome::Refusal::kNameGone;
      return false;
    }
    if (reopens == kReopensAtMost || !Open()) {
      outcome->refusal = RemovalOutcome::Refusal::kNotReopened;
      outcome->cause = lastError;
      return false;
    }
  }
}

void RecordFile::RunPass(const Removal& removal, const RemovalRequest& request,
                         RemovalOutcome* outcome) {
  // Every removal keeps a journal (one that only cuts too: the run that
  // finds it tells the log that it was made) and goes into the log.
  PassJournal journal;
  RemovalLog log;
  LogEntry entry;
  if (JournalPasses || LogRemovals) {
    int64_t links = 1;
    if (platform::CurrentVfs().Links(file, &links) == platform::kOk && links > 1) {
      outcome->refusal = RemovalOutcome::Refusal::kSeveralNames;
      return;
    }
  }
  if (LogRemovals) {
    entry.who = WhoNow(Engine.RemovalCommand);
    // Its time, and never one this process gave before (a clock that is
    // set back, a test's clock).
    static uint64_t last_id = 0;
    entry.id = std::max<uint64_t>(static_cast<uint64_t>(std::max<int64_t>(entry.who.utc_us, 1)),
                                  last_id + 1);
    last_id = entry.id;
    entry.request = request;
    entry.record_size = recordSize;
    entry.count = removal.count();
    entry.length_before = countedLength_;
    entry.runs = removal.runs();
    entry.length_after = int64_t{removal.final_count()} * recordSize;
  }
  if (JournalPasses) {
    JournalHeader h;
    h.record_size = recordSize;
    h.block_records = std::max(MoveBufferSize / recordSize, 1);
    h.length = countedLength_;
    h.count = removal.count();
    h.runs = removal.runs();
    h.request = request;
    h.log_id = entry.id;
    journal.Plan(journalName_, std::move(h));
  }
  // From the first move to the cut (and the journal's removal after it)
  // the removal is not to be interrupted: Ctrl+C then takes effect after
  // it, with the file whole.
  const platform::InterruptHold hold;
  MovePass pass(*this, removal, countedLength_, 0);
  if (JournalPasses) pass.SetJournal(&journal);
  if (LogRemovals) pass.SetLog(&log, &entry, logName_);
  pass.Run(outcome);
}

bool RecordFile::RemoveRecords(const std::vector<RemovalRun>& runs,
                               RemovalOutcome* outcome) {
  return RemoveRecords(runs, RemovalRequest{}, outcome);
}

bool RecordFile::RemoveRecords(const std::vector<RemovalRun>& runs,
                               const RemovalRequest& request, RemovalOutcome* outcome) {
  *outcome = RemovalOutcome{};
  if (!RunsInOrder(runs)) return false;
  // A record lock still held is given up first, by its own range; a
  // whole-file lock that a failed release left behind serves the removal.
  if (locked.kind == HeldLock::kRecord) UnlockRecord(locked.record);
  const bool was_changed = changed;
  if (LockFileAtName(outcome)) {
    const int32_t count = RecordCount();
    if (count < 0) {
      outcome->refusal = RemovalOutcome::Refusal::kTooManyRecords;
    } else {
      const Removal removal(runs, count);
      if (removal.empty())
        outcome->complete = true;
      else
        RunPass(removal, request, outcome);
    }
    UnlockAllIfLocked();
  }
  // A removal that changed the file has flushed it; one that did not ends
  // with a flush all the same, whose result changes nothing.
  if (changed == was_changed) Flush();
  return outcome->complete;
}

bool RecordFile::RemoveTail(RemovalOutcome* outcome) {
  return RemoveTail(RemovalRequest{}, outcome);
}

bool RecordFile::RemoveTail(const RemovalRequest& request, RemovalOutcome* outcome) {
  *outcome = RemovalOutcome{};
  const int64_t end = position_;  // a file opened again starts at 0
  if (!LockFileAtName(outcome)) return false;
  const int32_t count = (JournalPasses || LogRemovals) ? RecordCount() : -1;
  const int64_t first = end / std::max<int32_t>(recordSize, 1);
  if (count >= 0 && end % recordSize == 0 && first < count) {
    // Whole records go: a pass of its own, journaled and logged.
    RunPass(Removal({RemovalRun{static_cast<int32_t>(first), count - first}}, count), request,
            outcome);
    position_ = end;
  } else {
    const platform::InterruptHold hold;
    position_ = end;
    bool cut = false;
    outcome->complete = CutAt(end, &cut);
    if (cut)
      outcome->unsure = !FlushChanges();
    else
      Flush();
  }
  UnlockAllIfLocked();
  return outcome->complete;
}

bool RecordFile::RemoveRecord(int32_t position, RemovalOutcome* outcome) {
  *outcome = RemovalOutcome{};
  if (position < 0) {
    RefusalReport(position);
    return false;
  }
  return RemoveRecords({RemovalRun{position, 1}}, outcome) &&
         outcome->gone == 1;
}

bool RecordFile::RemoveRecord(int32_t position) {
  RemovalOutcome outcome;
  return RemoveRecord(position, &outcome);
}
