// Removing records: under a whole-file lock every later record moves down
// by the number of removed records in front of it, in blocks, front to
// back; then the file is cut once after the new last record.
#include <algorithm>
#include <memory>
#include <new>

#include "platform/platform.h"
#include "recfile/port.h"
#include "recfile/recfile.h"
#include "recfile/reports.h"

namespace {

// A wait window is shown when more moves than this are to be made.
constexpr int64_t kQuietMoves = 4;

// The buffer of a removal: MoveBufferSize bytes when they can be had, else
// as many whole records as can, down to one. Null when not even one.
std::unique_ptr<uint8_t[]> MoveBuffer(int32_t record_size, int32_t* block) {
  const int32_t size = std::max(record_size, 1);
  for (int32_t records = std::max(MoveBufferSize / size, 1); records >= 1;
       records /= 2) {
    std::unique_ptr<uint8_t[]> buffer(
        new (std::nothrow) uint8_t[static_cast<size_t>(records) * size]);
    if (buffer) {
      *block = records;
      return buffer;
    }
  }
  return nullptr;
}

// The positions of the runs that lie below count, in order.
std::vector<int32_t> PositionsBelow(const std::vector<RemovalRun>& runs,
                                    int32_t count) {
  std::vector<int32_t> positions;
  for (const RemovalRun& run : runs) {
    const int64_t end = std::min<int64_t>(int64_t{run.first} + run.count, count);
    for (int64_t p = run.first; p < end; ++p)
      positions.push_back(static_cast<int32_t>(p));
  }
  return positions;
}

// Runs ascending, not overlapping, none negative or empty.
bool RunsInOrder(const std::vector<RemovalRun>& runs) {
  int64_t next = 0;
  for (const RemovalRun& run : runs) {
    if (run.first < next || run.count < 1) return false;
    next = int64_t{run.first} + run.count;
  }
  return !runs.empty();
}

}  // namespace

// The survivors move in spans of up to `block` records that hold no
// removed record: each span is read in one request and written in one at
// its new place. Every place a write covers holds a removed record, a
// survivor that has reached its new place already, or one of the span in
// the buffer, so no survivor is ever lost. After `written` survivors have
// reached their new places, the file holds them from the first removed
// position on, and from there on what it held before: that is what a
// failure leaves.
void RecordFile::MoveAndCut(const std::vector<int32_t>& removed, int32_t count,
                            int64_t done, uint8_t* buffer, int32_t block,
                            RemovalOutcome* outcome) {
  const int32_t first = removed.front();
  const auto kept = static_cast<int32_t>(removed.size());
  const int64_t moves = int64_t{count} - first - kept - done;
  std::unique_ptr<Progress> bar;
  // The bar gets one step fewer than there are moves, and each step comes
  // before its moves: it is full during the last two.
  EnginePort& port = CurrentPort();
  if (moves > kQuietMoves && port.Watched())
    bar = port.OpenProgress(ShortStr(), ShortStr("Usuwanie..."),
                            static_cast<int32_t>(moves - 1));

  int64_t written = 0;  // survivors at their new place
  bool failed = false;
  size_t next_removed = 1;  // removed[0] is first
  for (int32_t from = first + 1; from < count;) {
    const int32_t gap = next_removed < removed.size() ? removed[next_removed] : count;
    if (from == gap) {
      ++next_removed;
      ++from;
      continue;
    }
    const int32_t span = std::min(block, gap - from);
    if (written < done) {  // survivors at their new places already
      const auto skip = static_cast<int32_t>(std::min<int64_t>(span, done - written));
      written += skip;
      from += skip;
      continue;
    }
    if (bar) bar->Step(span);
    if (!ReadRecordsAt(from, span, buffer)) {
      failed = true;
      break;
    }
    const auto to = static_cast<int32_t>(first + written);
    if (passLog != nullptr) passLog->BeforeBlockWrite(written, from, to, span, buffer);
    if (!WriteRecordsAt(to, span, buffer)) {
      written += std::clamp(transferred, 0, span);
      failed = true;
      break;
    }
    written += span;
    from += span;
  }
  bar.reset();

  if (!failed && passLog != nullptr) passLog->BeforeCut();
  if (!failed && SeekRecord(count - kept) && TruncateHere()) {
    // The cut is flushed: the journal goes, before the whole-file lock, so
    // that no other station finds it of a pass already whole.
    if (passLog != nullptr) passLog->AfterFinalFlush();
    outcome->gone = kept;
    outcome->complete = true;
    return;
  }
  // Stopped. Places before `limit` hold records of the new order, places
  // from it on what they held before.
  const int64_t limit = first + written;
  outcome->gone = std::count_if(removed.begin(), removed.end(),
                                [&](int32_t p) { return p < limit; });
  // Survivors that reached a new place and still stand at their old one.
  size_t r = 0;
  int64_t t = 0;
  for (int32_t p = first; p < count && t < written; ++p) {
    if (r < removed.size() && removed[r] == p) {
      ++r;
      continue;
    }
    if (p >= limit) outcome->twice.push_back(p);
    ++t;
  }
  if (passLog != nullptr) passLog->AfterStop(done > 0 || !outcome->twice.empty());
}

bool RecordFile::RemoveRecords(const std::vector<RemovalRun>& runs,
                               RemovalOutcome* outcome) {
  *outcome = RemovalOutcome{};
  if (!RunsInOrder(runs)) return false;
  int32_t block = 0;
  std::unique_ptr<uint8_t[]> buffer = MoveBuffer(recordSize, &block);
  if (!buffer) return false;
  // A record lock still held is given up first, by its own range; a
  // whole-file lock that a failed release left behind serves the removal.
  if (locked.kind == HeldLock::kRecord) UnlockRecord(locked.record);
  if (LockAllWaiting(WaitAsk)) {
    const int32_t count = RecordCount();
    const std::vector<int32_t> removed = PositionsBelow(runs, count);
    if (removed.empty()) {
      outcome->complete = true;
    } else {
      // From the first move to the cut (and the journal's removal after
      // it) the removal is not to be interrupted: Ctrl+C then takes effect
      // after it, with the file whole.
      const platform::InterruptHold hold;
      if (passLog == nullptr || passLog->BeforeFirstMove(*this, removed, count, 0))
        MoveAndCut(removed, count, 0, buffer.get(), block, outcome);
    }
    UnlockAllIfLocked();
  }
  buffer.reset();
  Flush();
  return outcome->complete;
}

bool RecordFile::ResumePass(const std::vector<int32_t>& removed, int32_t count,
                            int64_t done, RemovalOutcome* outcome) {
  *outcome = RemovalOutcome{};
  if (removed.empty()) return false;
  int32_t block = 0;
  std::unique_ptr<uint8_t[]> buffer = MoveBuffer(recordSize, &block);
  if (!buffer) return false;
  const platform::InterruptHold hold;
  if (passLog == nullptr || passLog->BeforeFirstMove(*this, removed, count, done))
    MoveAndCut(removed, count, done, buffer.get(), block, outcome);
  Flush();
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
