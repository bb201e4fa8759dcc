// Removing records: under a whole-file lock on the file at its name every
// later record moves down by the number of removed records in front of it,
// in blocks, front to back; the moved records are flushed to the disk, then
// the file is cut once after the new last record and the cut flushed.
#include <algorithm>
#include <atomic>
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

// The blocks of the buffer beyond a window: the reads of the next window
// run this many blocks ahead of the writes, so that the next window is
// read whole, and its entries can go to the journal, while the last block
// of this one is written (with one, its last read and the journal's write
// came after that block, a round trip more each window on a share).
constexpr int32_t kSpareBlocks = 2;

// Files renamed over the name, one after another, that a change follows
// before it gives up.
constexpr int kReopensAtMost = 30;

// The buffer of a removal, aligned at a page of memory: a share client
// without a cache (and a transfer past the system's cache) takes it as it
// is, in requests of whole pages, instead of one more for the part of a
// page at each end. It holds a window of MoveWindowBlocks blocks of
// MoveBufferSize bytes each and kSpareBlocks blocks more (for the next
// window's first reads while the window is written) when they can be
// had, else fewer blocks, then smaller ones, down to one record; empty
// when not even one. A buffer of some large pages is mapped with them
// where the host has them: each of its pages is first touched inside a
// read, and a fault per ordinary page made a removal on a local disk a
// tenth slower.
class MoveBuffer {
 public:
  explicit MoveBuffer(int32_t record_size) {
    const auto size = static_cast<size_t>(std::max(record_size, 1));
    int32_t records = std::max(MoveBufferSize / static_cast<int32_t>(size), 1);
    int32_t blocks = std::max(MoveWindowBlocks, 1);
    while (records >= 1) {
      const size_t bytes =
          size * static_cast<size_t>(records) * static_cast<size_t>(blocks + kSpareBlocks);
      const size_t large = platform::LargePageSize();
      const bool in_large = large > 0 && bytes >= 2 * large;
      align_ = in_large ? large : static_cast<size_t>(std::max(platform::MemoryPageSize(), 16));
      data_ = static_cast<uint8_t*>(
          ::operator new[](bytes, std::align_val_t{align_}, std::nothrow));
      if (data_ != nullptr) {
        if (in_large) platform::AdviseLargePages(data_, bytes);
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
  // Records of a block, blocks of a window (the buffer holds kSpareBlocks
  // more).
  int32_t records() const { return records_; }
  int32_t blocks() const { return blocks_; }

 private:
  size_t align_ = 16;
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
// those writes go on, each span into the room a written one leaves,
// beside the writes (CurrentVfs().Beside, the moves' lane: a share
// answers a read and a write in the time of one; where two requests
// cannot go at once, each read follows the write before it). The reads
// keep a lead of kSpareBlocks blocks over the writes, taken while the
// first window is read here: the next window is whole, and told to the
// log, while the last block of this one is written, and the log's own
// requests go in a lane of their own beside both. Sources lie beyond
// every place written before them and beyond every place the window being
// written covers, so a span read beside writes holds what it held before
// the pass. Every place a write covers holds a removed record, a survivor
// that has reached its new place already, or one in the buffer, so no
// survivor is ever lost. After `written` survivors have reached their new
// places, the file holds them from the first removed position on, and
// from there on what it held before: that is what a failure leaves.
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
      vfs.Beside(kMovesLane, std::move(job));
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
  // The window being written (at(0)), the next (at(1)), being read into
  // the room its spans leave, and the one after it (at(2)), whose reads
  // begin once the next was told to the log. Each holds at most `blocks`
  // spans, so that the spans a job beside works on keep their places.
  std::vector<Span> windows[3];
  for (auto& w : windows) w.reserve(static_cast<size_t>(blocks));
  int now = 0;
  const auto at = [&](int k) -> std::vector<Span>& { return windows[(now + k) % 3]; };
  // The blocks of the buffer that no span holds: a window and the spares.
  std::vector<uint8_t*> room;
  for (int32_t b = blocks + kSpareBlocks - 1; b >= 0; --b)
    room.push_back(buffer + static_cast<size_t>(b) * block_bytes);
  bool planned_all = false;  // no span is left to read
  int64_t read = 0;  // survivors read, or at their new places before the pass
  int64_t written = 0;  // survivors at their new place
  size_t next_removed = 1;  // removed[0] is first
  int32_t from = first + 1;
  // The next span to read into window w; false when none is left.
  const auto plan_span = [&](std::vector<Span>& w) {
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
      w.push_back({from, static_cast<int32_t>(first + read), span, read, room.back()});
      room.pop_back();
      read += span;
      from += span;
      return true;
    }
    planned_all = true;
    return false;
  };
  // Reads a span (here or beside); after a read that failed, none.
  std::atomic<bool> read_failed{false};  // set where the reads run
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
  bool may_move = true;  // the log let the pass begin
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

  // Posts the reads of spans planned into window k, as far as the room
  // goes.
  const auto read_into = [&](int k) {
    std::vector<Span>& w = at(k);
    while (!stopped_reading && !room.empty() && w.size() < static_cast<size_t>(blocks) &&
           plan_span(w)) {
      Span& t = w.back();
      beside([&, passed = &t] { read_span(*passed); });
    }
  };
  // Tells the log of a window read (the spans up to a failed read), in
  // the moves' lane after the window's reads.
  const auto tell = [&](const std::vector<Span>& w, bool last) {
    if (passLog == nullptr || w.empty()) return;
    beside([&, passed = &w, last] {
      if (!may_move) return;
      for (const Span& t : *passed) log_span(t);
      passLog->BeforeWindowWrite(last);
    });
  };

  // The journal is made beside while the first window is read here, and
  // the first spans of the next are read beside too, into the spare
  // room: the reads beside keep that lead over the writes, so that each
  // window is read whole, and told to the log, while the last block of
  // the one before it is written.
  if (passLog != nullptr)
    beside([&, this] { may_move = passLog->BeforeFirstMove(*this, removed, count, done); });
  bool first_planned = false;
  while (!first_planned)
    first_planned = at(0).size() == static_cast<size_t>(blocks) || !plan_span(at(0));
  read_into(1);
  for (Span& t : at(0)) {
    read_span(t);
    if (read_failed) break;
  }
  tell(at(0), planned_all && at(1).empty());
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
  // written: a window is kept up to it, and none after it.
  const auto keep_window = [&](int k) {
    if (stopped_reading)
      at(k).clear();
    else
      keep_read(at(k));
  };
  keep_window(0);
  bool stopped = false;
  while (!at(0).empty() && !stopped) {
    // The next window is read into the room there is, and told to the
    // log once all of it is read and this window's last block is being
    // written, not before: the log's rule is that only that block may be
    // on its way while the entries of the next window are. The window
    // after it is read once it was told.
    bool told = false;
    const auto read_ahead = [&](bool at_last) {
      read_into(1);
      // After a failed read nothing more is read: the window is as whole
      // as it gets.
      const bool ends = planned_all || stopped_reading;
      const bool whole = at(1).size() == static_cast<size_t>(blocks) || ends;
      if (!told && at_last && whole) {
        tell(at(1), ends);
        told = true;
      }
      if (told) read_into(2);
    };
    for (const Span& t : at(0)) {
      read_ahead(&t == &at(0).back());
      if (bar) bar->Step(t.records);
      if (!WriteRecordsAt(t.to, t.records, t.data)) {
        // What the write moved, counted in bytes: a record it ended inside
        // now holds the beginning of another.
        const int64_t bytes = position_ - int64_t{t.to} * recordSize;
        written += std::clamp<int64_t>(bytes / recordSize, 0, t.records);
        if (bytes > 0 && bytes % recordSize != 0)
          outcome->mixed = static_cast<int32_t>(first + written);
        stopped = true;
        break;
      }
      written += t.records;
      room.push_back(t.data);
    }
    if (!stopped) read_ahead(true);
    vfs.AwaitBeside();
    keep_window(1);
    keep_window(2);
    at(0).clear();
    now = (now + 1) % 3;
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
