// Removing records: under a whole-file lock on the file at its name every
// later record moves down by the number of removed records in front of it,
// in blocks, front to back; the moved records are flushed to the disk, then
// the file is cut once after the new last record and the cut flushed.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <typeinfo>

#include "platform/platform.h"
#include "recfile/port.h"
#include "recfile/recfile.h"
#include "recfile/reports.h"

namespace {

// A wait window is shown when more moves than this are to be made.
constexpr int64_t kQuietMoves = 4;

// Files renamed over the name, one after another, that a change follows
// before it gives up.
constexpr int kReopensAtMost = 30;

// The buffer of a removal, aligned at a page of memory: a share client
// without a cache (and a transfer past the system's cache) takes it as it
// is, in requests of whole pages, instead of one more for the part of a
// page at each end. It holds a window of MoveWindowBlocks blocks of
// MoveBufferSize bytes each and one block more (for the next window's
// first read while the window is written) when they can be had, else
// fewer blocks, then smaller ones, down to one record; empty when not
// even one.
class MoveBuffer {
 public:
  explicit MoveBuffer(int32_t record_size)
      : align_(static_cast<size_t>(std::max(platform::MemoryPageSize(), 16))) {
    const auto size = static_cast<size_t>(std::max(record_size, 1));
    int32_t records = std::max(MoveBufferSize / static_cast<int32_t>(size), 1);
    int32_t blocks = std::max(MoveWindowBlocks, 1);
    while (records >= 1) {
      data_ = static_cast<uint8_t*>(::operator new[](
          size * static_cast<size_t>(records) * static_cast<size_t>(blocks + 1),
          std::align_val_t{align_}, std::nothrow));
      if (data_ != nullptr) {
        records_ = records;
        blocks_ = blocks;
        return;
      }
      if (blocks > 1)
        blocks /= 2;
      else
        records /= 2;
    }
  }
  ~MoveBuffer() {
    if (data_ != nullptr) ::operator delete[](data_, std::align_val_t{align_});
  }
  MoveBuffer(const MoveBuffer&) = delete;
  MoveBuffer& operator=(const MoveBuffer&) = delete;

  explicit operator bool() const { return data_ != nullptr; }
  uint8_t* data() const { return data_; }
  // Records of a block, blocks of a window (the buffer holds one more).
  int32_t records() const { return records_; }
  int32_t blocks() const { return blocks_; }

 private:
  size_t align_;
  uint8_t* data_ = nullptr;
  int32_t records_ = 0;
  int32_t blocks_ = 0;
};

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

bool Removed(const std::vector<int32_t>& removed, int32_t p) {
  return std::binary_search(removed.begin(), removed.end(), p);
}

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
    if (!LockAllWaiting(WaitAsk)) return false;
    AtName at = AtName::kNothing;
    const int code = platform::CurrentVfs().Identify(file, hostName_, &at);
    if (code == platform::kOk && at == AtName::kThisFile) return true;
    UnlockAllIfLocked();
    if (code != platform::kOk) {
      outcome->refusal = RemovalOutcome::Refusal::kNameUnchecked;
      return false;
    }
    if (at == AtName::kNothing) {
      outcome->refusal = RemovalOutcome::Refusal::kNameGone;
      return false;
    }
    if (reopens == kReopensAtMost || !Open()) {
      outcome->refusal = RemovalOutcome::Refusal::kNotReopened;
      return false;
    }
  }
}

// The survivors move in spans of up to `block` records that hold no
// removed record: each span is read in one request and written in one at
// its new place. They go in windows of up to `blocks` spans: a window is
// told to the pass's log in one go once all of it was read, and only then
// written, front to back. The next window is read span by span while
// those writes go on, each span into the room of the span just written,
// beside the writes (CurrentVfs().Beside: a share answers a read and a
// write in the time of one; where two requests cannot go at once, each
// read follows the write before it). The log's own requests go beside
// the moves too, in their order among the reads: making the journal
// while the first window is read, telling it of a window after the last
// of its reads. Sources lie beyond every place written before them and
// beyond every place the window being written covers, so a span read
// beside writes holds what it held before the pass. Every place a write
// covers holds a removed record, a survivor that has reached its new
// place already, or one in the buffer, so no survivor is ever lost.
// After `written` survivors have reached their new places, the file holds
// them from the first removed position on, and from there on what it
// held before: that is what a failure leaves.
//
// The order of the steps is what keeps a power cut from losing a record:
// until a flush, the disk may hold any part of what was written, and a cut
// (the file's length) may reach it before the moved records do. So the
// moves are flushed first; only then is the file cut, and the cut flushed
// in its turn. A crash before the cut reached the disk leaves the last
// records twice; after it, the file as the removal makes it.
void RecordFile::MoveAndCut(const std::vector<int32_t>& removed, int32_t count,
                            int64_t done, uint8_t* buffer, int32_t block,
                            int32_t blocks, RemovalOutcome* outcome) {
  platform::Vfs& vfs = platform::CurrentVfs();
  // A descendant may read or write records its own way (ReadRecords,
  // WriteRecords, with the file's position and codes): its moves go
  // through its own operations, one after the other, and nothing goes
  // beside them.
  const bool own_transfers = typeid(*this) == typeid(RecordFile);
  const auto beside = [&](std::function<void()> job) {
    if (own_transfers)
      vfs.Beside(std::move(job));
    else
      job();
  };
  const int32_t first = removed.front();
  const auto kept = static_cast<int32_t>(removed.size());

  // A span of a window: where it is read from and written to, and what
  // its read gave.
  struct Span {
    int32_t from, to, records;
    int64_t done;  // survivors at their new places before it
    uint8_t* data;
    int code = platform::kOk;
    bool read = false;  // read whole
  };
  const size_t block_bytes = static_cast<size_t>(block) * static_cast<size_t>(recordSize);
  // The window being written and the next, being read into the room its
  // spans leave. Each holds at most `blocks` spans, so that the spans a
  // job beside works on keep their places.
  std::vector<Span> windows[2];
  for (auto& w : windows) w.reserve(static_cast<size_t>(blocks));
  // The blocks of the buffer that no span holds: one more than a window.
  std::vector<uint8_t*> room;
  for (int32_t b = blocks; b >= 0; --b) room.push_back(buffer + static_cast<size_t>(b) * block_bytes);
  bool planned_all = false;  // no span is left to read
  int64_t read = 0;  // survivors read, or at their new places before the pass
  int64_t written = 0;  // survivors at their new place
  size_t next_removed = 1;  // removed[0] is first
  int32_t from = first + 1;
  // The next span to read into window w; false when none is left.
  const auto plan_span = [&](int w) {
    while (from < count) {
      const int32_t gap = next_removed < removed.size() ? removed[next_removed] : count;
      if (from == gap) {
        ++next_removed;
        ++from;
        continue;
      }
      const int32_t span = std::min(block, gap - from);
      if (read < done) {  // survivors at their new places already
        const auto skip = static_cast<int32_t>(std::min<int64_t>(span, done - read));
        read += skip;
        written += skip;
        from += skip;
        continue;
      }
      windows[w].push_back({from, static_cast<int32_t>(first + read), span, read, room.back()});
      room.pop_back();
      read += span;
      from += span;
      return true;
    }
    planned_all = true;
    return false;
  };
  // Reads a span (here or beside); after a read that failed, none.
  bool read_failed = false;  // the reads' own: set where they run
  const auto read_span = [&, this](Span& s) {
    if (read_failed) return;
    if (own_transfers) {
      const int32_t bytes = s.records * recordSize;
      int32_t got = 0;
      s.code = vfs.Read(file, int64_t{s.from} * recordSize, s.data, bytes, &got);
      s.read = s.code == platform::kOk && got == bytes;
    } else {
      s.read = ReadRecordsAt(s.from, s.records, s.data);
      s.code = lastError;
    }
    read_failed = !s.read;
  };
  const auto log_span = [this](const Span& s) {
    if (s.read) passLog->BeforeBlockWrite(s.done, s.from, s.to, s.records, s.data);
  };
  // The spans of a window up to the first whose read failed, with that
  // read's code kept for the report.
  bool stopped_reading = false;
  int read_code = platform::kOk;
  const auto keep_read = [&](std::vector<Span>& w) {
    const auto failed = std::find_if(w.begin(), w.end(), [](const Span& s) { return !s.read; });
    if (failed == w.end()) return;
    read_code = failed->code;
    stopped_reading = true;
    w.erase(failed, w.end());
  };

  // The journal is made beside while the first window is read here, and
  // told of that window after it.
  bool may_move = true;
  if (passLog != nullptr)
    beside([&, this] { may_move = passLog->BeforeFirstMove(*this, removed, count, done); });
  int now = 0;
  while (windows[now].size() < static_cast<size_t>(blocks) && plan_span(now)) {
    read_span(windows[now].back());
    if (read_failed) break;
  }
  if (passLog != nullptr)
    beside([&] {
      if (!may_move) return;
      for (const Span& s : windows[now]) log_span(s);
      passLog->BeforeWindowWrite();
    });
  vfs.AwaitBeside();
  if (!may_move) return;  // nothing has changed

  const int64_t moves = int64_t{count} - first - kept - done;
  std::unique_ptr<Progress> bar;
  // The bar gets one step fewer than there are moves, and each step comes
  // before its moves: it is full during the last two.
  EnginePort& port = CurrentPort();
  if (moves > kQuietMoves && port.Watched())
    bar = port.OpenProgress(ShortStr(), ShortStr("Usuwanie..."),
                            static_cast<int32_t>(moves - 1));

  // A read that fails ends the pass once the spans read before it are
  // written.
  keep_read(windows[now]);
  bool stopped = false;
  while (!windows[now].empty() && !stopped) {
    const int next = 1 - now;
    windows[next].clear();
    // The next window is read into the room there is, and told to the
    // log once all of it is read and this window's last block is being
    // written, not before: the log's rule is that only that block may be
    // on its way while the entries of the next window are.
    bool told = false;
    const auto read_ahead = [&](bool at_last) {
      while (!stopped_reading && !room.empty() &&
             windows[next].size() < static_cast<size_t>(blocks) && plan_span(next)) {
        Span& t = windows[next].back();
        beside([&, passed = &t] {
          read_span(*passed);
          if (passLog != nullptr) log_span(*passed);
        });
      }
      const bool whole = windows[next].size() == static_cast<size_t>(blocks) || planned_all;
      if (!at_last || !whole) return;
      if (!told && passLog != nullptr && !windows[next].empty())
        beside([this] { passLog->BeforeWindowWrite(); });
      told = true;
    };
    for (const Span& s : windows[now]) {
      read_ahead(&s == &windows[now].back());
      if (bar) bar->Step(s.records);
      if (!WriteRecordsAt(s.to, s.records, s.data)) {
        // What the write moved, counted in bytes: a record it ended inside
        // now holds the beginning of another.
        const int64_t bytes = position_ - int64_t{s.to} * recordSize;
        written += std::clamp<int64_t>(bytes / recordSize, 0, s.records);
        if (bytes > 0 && bytes % recordSize != 0)
          outcome->mixed = static_cast<int32_t>(first + written);
        stopped = true;
        break;
      }
      written += s.records;
      room.push_back(s.data);
    }
    if (!stopped) read_ahead(true);
    vfs.AwaitBeside();
    keep_read(windows[next]);
    now = next;
  }
  // The writes that followed a failed read leave its code to be told.
  if (!stopped && stopped_reading) CheckError(read_code);
  stopped = stopped || stopped_reading;
  bar.reset();

  // The moved records reach the disk before the cut does.
  if (!stopped && written > 0) stopped = !FlushChanges();
  bool cut = false;
  if (!stopped) stopped = !CutAt(int64_t{count - kept} * recordSize, &cut);
  if (!stopped) {
    outcome->gone = kept;
    outcome->complete = true;
    // Until the cut has reached the disk, a crash may bring back the last
    // records: the survivors among them would then stand twice.
    if (cut && !FlushChanges()) {
      outcome->unsure = true;
      for (int32_t p = count - kept; p < count; ++p)
        if (!Removed(removed, p)) outcome->twice.push_back(p);
      // The journal stays: the next run finds the file as the disk holds it.
      if (passLog != nullptr) passLog->AfterStop(true);
      return;
    }
    // The cut is on the disk: the journal goes, before the whole-file lock,
    // so that no other station finds it of a pass already whole.
    if (passLog != nullptr) passLog->AfterFinalFlush();
    return;
  }
  // Stopped. Places before `limit` hold records of the new order, places
  // from it on what they held before (but for a mixed one).
  const int64_t limit = first + written;
  outcome->gone = std::count_if(removed.begin(), removed.end(),
                                [&](int32_t p) { return p < limit; });
  // Survivors that reached a new place and still stand whole at their old
  // one.
  size_t r = 0;
  int64_t t = 0;
  for (int32_t p = first; p < count && t < written; ++p) {
    if (r < removed.size() && removed[r] == p) {
      ++r;
      continue;
    }
    if (p >= limit && p != outcome->mixed) outcome->twice.push_back(p);
    ++t;
  }
  if (passLog != nullptr)
    passLog->AfterStop(written > 0 || outcome->mixed >= 0);
}

bool RecordFile::RemoveRecords(const std::vector<RemovalRun>& runs,
                               RemovalOutcome* outcome) {
  *outcome = RemovalOutcome{};
  if (!RunsInOrder(runs)) return false;
  MoveBuffer buffer(recordSize);
  if (!buffer) return false;
  // A record lock still held is given up first, by its own range; a
  // whole-file lock that a failed release left behind serves the removal.
  if (locked.kind == HeldLock::kRecord) UnlockRecord(locked.record);
  const bool was_changed = changed;
  if (LockFileAtName(outcome)) {
    const int32_t count = RecordCount();
    const std::vector<int32_t> removed =
        count < 0 ? std::vector<int32_t>{} : PositionsBelow(runs, count);
    if (count < 0) {
      outcome->refusal = RemovalOutcome::Refusal::kTooManyRecords;
    } else if (removed.empty()) {
      outcome->complete = true;
    } else {
      // From the first move to the cut (and the journal's removal after
      // it) the removal is not to be interrupted: Ctrl+C then takes effect
      // after it, with the file whole.
      const platform::InterruptHold hold;
      MoveAndCut(removed, count, 0, buffer.data(), buffer.records(), buffer.blocks(),
                 outcome);
    }
    UnlockAllIfLocked();
  }
  // A removal that changed the file has flushed it; one that did not ends
  // with a flush all the same, whose result changes nothing.
  if (changed == was_changed) Flush();
  return outcome->complete;
}

bool RecordFile::RemoveTail(RemovalOutcome* outcome) {
  *outcome = RemovalOutcome{};
  const int64_t end = position_;  // a file opened again starts at 0
  if (!LockFileAtName(outcome)) return false;
  {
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

bool RecordFile::ResumePass(const std::vector<int32_t>& removed, int32_t count,
                            int64_t done, RemovalOutcome* outcome) {
  *outcome = RemovalOutcome{};
  if (removed.empty()) return false;
  MoveBuffer buffer(recordSize);
  if (!buffer) return false;
  const platform::InterruptHold hold;
  MoveAndCut(removed, count, done, buffer.data(), buffer.records(), buffer.blocks(),
             outcome);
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
