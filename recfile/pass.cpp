#include "recfile/pass.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "platform/platform.h"
#include "recfile/checks.h"
#include "recfile/journal.h"
#include "recfile/page_buffer.h"
#include "recfile/port.h"
#include "recfile/recfile.h"
#include "recfile/removal_log.h"
#include "recfile/words.h"

namespace {

// A wait window is shown when more moves than this are to be made.
constexpr int64_t kQuietMoves = 4;

// The blocks of the buffer beyond a window: the reads run this many blocks
// ahead of the writes of a window, so that the next window is read whole,
// and its entries written and flushed (a read and two requests more, a
// round trip each on a share), while the last blocks of this one are
// written.
constexpr int32_t kSpareBlocks = 4;

// The quick checks kept of the records read, by position, for the entries
// of the places they stood at: this many windows of records.
constexpr int64_t kKnownWindows = 3;
// The log's reads of the removed records (LogReadsOf) made in the flush
// lane beside the first reads of the moves; more go through all the lanes
// before the moves begin.
constexpr size_t kLogReadsBeside = 4;

}  // namespace

// The room of a pass, the one buffer of the moves, aligned at a page of
// memory (a share client without a cache, and a transfer past the
// system's cache, take it as it is, in requests of whole pages): blocks of
// MoveBufferSize bytes and a sixteenth more for the removed runs read
// along, a full window of them (MoveWindowBlocks) and kSpareBlocks more,
// 12 x 1.0625 MiB = 12.75 MiB at the defaults, whatever the file's size;
// when that cannot be had, fewer blocks, then smaller ones, down to one
// record.
// Mapped with large pages where the host has them: each of its pages is
// first touched inside a read, and a fault per ordinary page made a
// removal on a local disk a tenth slower.
class MovePass::Buffer {
 public:
  Buffer(int32_t record_size, int32_t* block, int32_t slack, int32_t* blocks) {
    const auto size = static_cast<size_t>(record_size);
    while (*block >= 1) {
      const size_t each = size * static_cast<size_t>(*block + slack);
      const size_t count = static_cast<size_t>(*blocks + kSpareBlocks);
      const size_t bytes = each * count;
      const size_t large = platform::LargePageSize();
      const bool in_large = large > 0 && bytes >= 2 * large;
      align_ = in_large ? large : static_cast<size_t>(std::max(platform::MemoryPageSize(), 16));
      data_ = static_cast<uint8_t*>(::operator new[](bytes, std::align_val_t{align_}, std::nothrow));
      if (data_ != nullptr) {
        if (in_large) platform::AdviseLargePages(data_, bytes);
        for (size_t i = 0; i < count; ++i) blocks_.push_back(data_ + i * each);
        return;
      }
      if (*blocks > 1)
        *blocks /= 2;
      else
        *block /= 2;
    }
  }
  ~Buffer() {
    if (data_ != nullptr) ::operator delete[](data_, std::align_val_t{align_});
  }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  explicit operator bool() const { return data_ != nullptr; }
  // Its blocks, in order.
  const std::vector<uint8_t*>& blocks() const { return blocks_; }

 private:
  size_t align_ = 16;
  uint8_t* data_ = nullptr;
  std::vector<uint8_t*> blocks_;
};

// What the records read held, by position: their quick checks, and the
// whole ones of removed records read along (overwritten in memory when
// the block is put together). Kept for a span of positions behind the
// reads; written and read in the moves' lane (and by the caller before
// the lane begins).
class MovePass::Known {
 public:
  explicit Known(int64_t span) {
    size_t n = 1024;
    while (static_cast<int64_t>(n) < span) n *= 2;
    slots_.assign(n, Slot{});
  }
  void Put(int32_t position, uint64_t quick, uint64_t whole) {
    slots_[Index(position)] = Slot{position, quick, whole};
  }
  // False when it was not read, or is no longer kept.
  bool Get(int32_t position, uint64_t* quick, uint64_t* whole) const {
    const Slot& s = slots_[Index(position)];
    if (s.position != position) return false;
    *quick = s.quick;
    *whole = s.whole;
    return true;
  }

 private:
  struct Slot {
    int32_t position = -1;
    uint64_t quick = 0;
    uint64_t whole = 0;  // 0: not computed
  };
  size_t Index(int32_t position) const {
    return static_cast<size_t>(position) & (slots_.size() - 1);
  }
  std::vector<Slot> slots_;
};

MovePass::MovePass(RecordFile& file, const Removal& removal, int64_t length, int64_t done)
    : file_(file), removal_(removal), length_(length), done_(done), next_k_(done), written_(done) {
  size_ = file.recordSize;
  block_ = std::max(MoveBufferSize / size_, 1);
  blocks_ = std::max(MoveWindowBlocks, 1);
  page_ = platform::MemoryPageSize() % size_ == 0 ? std::max(platform::MemoryPageSize() / size_, 1)
                                                  : 1;
}

MovePass::~MovePass() {
  // Every job of the lanes works on this object: none may outlive it.
  platform::CurrentVfs().AwaitBeside();
}

int64_t MovePass::WindowSize(int64_t w) const {
  // The first windows small, so that the first writes need not wait for a
  // whole window's reads and its entries.
  if (w == 0) return std::min<int64_t>(2, blocks_);
  if (w == 1) return std::min<int64_t>(4, blocks_);
  return blocks_;
}

bool MovePass::PlanBlock(Block* b) {
  const int64_t survivors = removal_.survivors();
  if (next_k_ >= survivors) return false;
  const int32_t first = removal_.first();
  b->k0 = next_k_;
  b->to = static_cast<int32_t>(first + next_k_);
  // The first block up to the next boundary of blocks in the file, the
  // rest a block each from where the one before ended (on a boundary, or
  // on a page where a block ended early).
  const int64_t end = next_k_ == done_ ? (int64_t{b->to} / block_ + 1) * block_
                                       : int64_t{b->to} + block_;
  b->n = static_cast<int32_t>(std::min<int64_t>(end, first + survivors) - b->to);
  b->pieces.clear();
  b->read = false;
  b->code = platform::kOk;
  const int32_t room = block_ + slack_;
  int64_t k = b->k0;
  int32_t placed = 0;
  Removal::Stretch s = removal_.StretchAt(k);
  Piece piece{s.from, 0, 0};
  // A short removed run right before the block's first records (the first
  // removed one, say) is read along when the read stays within a block:
  // what its places held, for the journal.
  if (const int64_t lead = removal_.RunBefore(s.from);
      lead > 0 && lead <= slack_ && lead + std::min(s.n, b->n) <= block_) {
    piece.from -= static_cast<int32_t>(lead);
    piece.records = piece.lead = static_cast<int32_t>(lead);
  }
  for (;;) {
    const int32_t take = std::min(s.n, b->n - placed);
    piece.records += take;
    placed += take;
    k += take;
    if (placed == b->n) break;
    const Removal::Stretch next = removal_.StretchAt(k);
    const int32_t more = std::min(next.n, b->n - placed);
    const bool short_gap = s.gap <= slack_;
    if (short_gap && piece.records + s.gap + more <= block_ &&
        piece.at + piece.records + s.gap + more <= room) {
      // A short removed run is read along.
      piece.records += s.gap;
    } else if (short_gap) {
      // Read along, the run would make the read larger than a block: the
      // block ends here, at a page of the file where it can, and the next
      // one reads on from there.
      const int32_t trim = (b->to + placed) % page_;
      if (trim > 0 && trim < take && trim < placed) {
        placed -= trim;
        piece.records -= trim;
      } else if (piece.records + s.gap <= block_ && piece.at + piece.records + s.gap <= room) {
        // The run itself still goes with this read: what its places held.
        piece.records += s.gap;
      }
      b->n = placed;
      break;
    } else {
      b->pieces.push_back(piece);
      piece = Piece{next.from, 0, placed, 0};
    }
    s = next;
  }
  b->pieces.push_back(piece);
  next_k_ = b->k0 + b->n;
  return true;
}

void MovePass::ReadBlock(Block& b) {
  platform::Vfs& vfs = platform::CurrentVfs();
  const auto size = static_cast<size_t>(size_);
  bool read = b.k0 < failed_at_;
  for (const Piece& p : b.pieces) {
    if (!read) break;
    uint8_t* at = b.data + static_cast<size_t>(p.at) * size;
    const int32_t bytes = p.records * size_;
    int32_t got = 0;
    int code = vfs.Read(file_.file, int64_t{p.from} * size_, at, bytes, &got);
    if (code == platform::kOk && got != bytes) code = platform::kErrReadFault;
    if (code != platform::kOk) {
      // The reads run in order: nothing after this block is read.
      b.code = code;
      read_code_ = code;
      failed_at_ = b.k0;
      read = false;
      break;
    }
    // What each record read held, then the survivors put together.
    for (int32_t j = 0; j < p.lead; ++j) {
      const uint8_t* r = at + static_cast<size_t>(j) * size;
      known_->Put(p.from + j, QuickCheckOf(r, size), CheckOf(r, size));
    }
    int32_t out = p.at;
    for (int32_t from = p.from + p.lead, end = p.from + p.records; from < end;) {
      const Removal::Stretch s = removal_.StretchAt(removal_.SurvivorAt(from));
      const int32_t n = std::min(s.n, end - from);
      const uint8_t* src = at + static_cast<size_t>(from - p.from) * size;
      for (int32_t j = 0; j < n; ++j)
        known_->Put(from + j, QuickCheckOf(src + static_cast<size_t>(j) * size, size), 0);
      const int32_t gap = std::min(s.gap, end - from - n);
      for (int32_t j = 0; j < gap; ++j) {
        const uint8_t* r = src + static_cast<size_t>(n + j) * size;
        known_->Put(from + n + j, QuickCheckOf(r, size), CheckOf(r, size));
      }
      uint8_t* dst = b.data + static_cast<size_t>(out) * size;
      if (dst != src) std::memmove(dst, src, static_cast<size_t>(n) * size);
      out += n;
      from += n + gap;
    }
  }
  // The survivors in their new order: the file from the first removed
  // position on, as the pass leaves it.
  if (read && stamping_) {
    b.stamp = from_;
    from_.Add(b.data, static_cast<size_t>(b.n) * size);
  }
  const std::lock_guard<std::mutex> hold(mutex_);
  b.read = read;
  blocks_read_ = b.index + 1;
  changed_.notify_all();
}

void MovePass::PlanAhead() {
  platform::Vfs& vfs = platform::CurrentVfs();
  // Tells the window planned so far (whole, the last, or cut short by a
  // failed read) after its reads.
  const auto close_window = [&] {
    if (journal_ != nullptr && !window_blocks_.empty())
      vfs.Beside(kMovesLane, [this, blocks = std::move(window_blocks_)] { Tell(blocks); });
    window_blocks_.clear();
    ++window_;
    window_first_ = planned_count_;
  };
  while (!room_.empty() && !stopped_reading()) {
    Block b;
    if (!PlanBlock(&b)) break;
    b.index = planned_count_++;
    b.window = window_;
    b.data = room_.back();
    room_.pop_back();
    planned_.push_back(std::move(b));
    Block* const placed = &planned_.back();  // a deque keeps its elements' places
    window_blocks_.push_back(placed);
    vfs.Beside(kMovesLane, [this, placed] { ReadBlock(*placed); });
    if (planned_count_ - window_first_ == WindowSize(window_) ||
        next_k_ >= removal_.survivors())
      close_window();
  }
  if (stopped_reading() && planned_count_ > window_first_) close_window();
  if (stamping_ && !before_queued_ && next_k_ >= removal_.survivors()) {
    before_queued_ = true;
    vfs.Beside(kMovesLane, [this] { StampBefore(); });
  }
}

bool MovePass::Stamp(FileStamp* stamp) const {
  stamp->length = int64_t{removal_.final_count()} * size_;
  stamp->split = int64_t{removal_.first()} * size_;
  stamp->before = before_.Value();
  stamp->from = from_.Value();
  return stamping_ && !stamp_failed_;
}

void MovePass::BeginLog() {
  if (log_ == nullptr) return;
  // Removed records in many places: their reads go through the lanes
  // before the moves begin, their round trips overlapping; the moves wait
  // for the log anyway. A few: in the flush lane, beside the first reads.
  if (LogReadsOf(*entry_) > kLogReadsBeside) {
    int code = log_->Open(log_name_, file_.file);
    if (code == platform::kOk) code = log_->WriteRemoval(entry_, file_.file, true);
    const std::lock_guard<std::mutex> hold(mutex_);
    log_state_ = code == platform::kOk ? 1 : -1;
    log_code_ = code;
    return;
  }
  platform::CurrentVfs().Beside(kFlushLane, [this] {
    int code = log_->Open(log_name_, file_.file);
    if (code == platform::kOk) code = log_->WriteRemoval(entry_, file_.file);
    const std::lock_guard<std::mutex> hold(mutex_);
    log_state_ = code == platform::kOk ? 1 : -1;
    log_code_ = code;
    changed_.notify_all();
  });
}

void MovePass::StampBefore() {
  const int64_t split = int64_t{removal_.first()} * size_;
  const int64_t start = StampBeforeStart(split);
  PageBuffer buf(static_cast<size_t>(std::max<int64_t>(std::min<int64_t>(split - start, int64_t{1} << 20), 1)));
  if (!buf) stamp_failed_ = true;
  for (int64_t at = start; at < split && !stamp_failed_;) {
    const auto n = static_cast<int32_t>(std::min<int64_t>(split - at, static_cast<int64_t>(buf.size())));
    int32_t got = 0;
    if (platform::CurrentVfs().Read(file_.file, at, buf.data(), n, &got) != platform::kOk || got != n) {
      stamp_failed_ = true;
      break;
    }
    before_.Add(buf.data(), static_cast<size_t>(n));
    at += n;
  }
}

bool MovePass::BeginCut(RemovalOutcome* outcome) {
  platform::Vfs& vfs = platform::CurrentVfs();
  if (journal_ != nullptr) {
    // The header and a window of no blocks: the next run finds the pass and
    // tells from the file's length whether it was cut.
    journal_->Begin(file_.file, 0);
    std::vector<uint8_t> window(kJournalPage, 0);
    StoreWindowRecord(window.data(), WindowRecord{1, 0, 0});
    journal_->WriteWindowBeside(std::move(window), [](bool) {});
  }
  if (stamping_) {
    before_queued_ = true;
    vfs.Beside(kMovesLane, [this] { StampBefore(); });
  }
  // The log's item here, its reads beside: a cut alone has nothing else to
  // do meanwhile, and the tail it keeps may be most of the file.
  if (log_ != nullptr) {
    int code = log_->Open(log_name_, file_.file);
    if (code == platform::kOk) code = log_->WriteRemoval(entry_, file_.file, true);
    log_state_ = code == platform::kOk ? 1 : -1;
    log_code_ = code;
  }
  vfs.AwaitBeside();
  const bool journal_failed = journal_ != nullptr && journal_->Failed();
  if (journal_failed || (log_ != nullptr && log_state_ < 0)) {
    if (journal_ != nullptr) journal_->Stopped(false);
    outcome->refusal =
        journal_failed ? RemovalOutcome::Refusal::kNoJournal : RemovalOutcome::Refusal::kNoLog;
    outcome->cause = journal_failed ? journal_->FailureCode() : log_code_;
    return false;
  }
  return true;
}

bool MovePass::OldCheck(int32_t place, const std::vector<const Block*>& blocks,
                        uint64_t* check) {
  // The survivor that stood there, when it is in this window's room.
  const int64_t k = removal_.SurvivorAt(place);
  if (k >= 0) {
    for (const Block* b : blocks) {
      if (k >= b->k0 && k < b->k0 + b->n) {
        *check = CheckOf(b->data + static_cast<size_t>(k - b->k0) * static_cast<size_t>(size_),
                         static_cast<size_t>(size_));
        return true;
      }
    }
  }
  // Else from the file: the place is written after this window is told.
  std::vector<uint8_t> record(static_cast<size_t>(size_));
  int32_t got = 0;
  if (platform::CurrentVfs().Read(file_.file, int64_t{place} * size_, record.data(), size_,
                                  &got) != platform::kOk ||
      got != size_)
    return false;
  *check = CheckOf(record.data(), record.size());
  return true;
}

std::vector<uint8_t> MovePass::Entries(const std::vector<const Block*>& blocks) {
  std::vector<uint8_t> bytes(kWindowRecordSize, 0);
  const auto size = static_cast<size_t>(size_);
  BlockEntry e;
  for (const Block* b : blocks) {
    e.k0 = b->k0;
    e.to = b->to;
    e.n = b->n;
    e.stamp = b->stamp;
    const auto n = static_cast<size_t>(b->n);
    e.new_quick.resize(n);
    e.old_quick.assign(n, 0);
    e.old_known.assign(n, false);
    e.wholes.clear();
    for (size_t j = 0; j < n; ++j) {
      const uint8_t* record = b->data + j * size;
      const auto place = static_cast<int32_t>(b->to + static_cast<int32_t>(j));
      e.new_quick[j] = QuickCheckOf(record, size);
      uint64_t old_quick = 0, old_whole = 0;
      const bool known = known_->Get(place, &old_quick, &old_whole);
      if (known) {
        e.old_quick[j] = old_quick;
        e.old_known[j] = true;
      }
      // Places whose quick checks would not tell the record that comes
      // from the one there get whole checks.
      if (!known || old_quick == e.new_quick[j]) {
        BlockEntry::Whole f{static_cast<int32_t>(j), known, CheckOf(record, size), 0};
        if (known) f.old_known = old_whole != 0 || OldCheck(place, blocks, &old_whole);
        f.old_check = f.old_known ? old_whole : 0;
        if (known && !f.old_known) e.old_known[j] = false;
        e.wholes.push_back(f);
      }
    }
    EncodeEntry(e, &bytes);
  }
  // Run and what is on the disk: the journal's lane.
  StoreWindowRecord(bytes.data(), WindowRecord{1, static_cast<uint32_t>(blocks.size()), 0});
  bytes.resize((bytes.size() + kJournalPage - 1) / kJournalPage * kJournalPage, 0);
  return bytes;
}

void MovePass::Tell(const std::vector<const Block*>& window) {
  // The window's blocks that were read, up to one whose read failed.
  std::vector<const Block*> blocks;
  for (const Block* b : window) {
    if (!b->read) break;
    blocks.push_back(b);
  }
  const int64_t told = window.front()->index + static_cast<int64_t>(blocks.size());
  const auto done = [this, told](bool ok) {
    const std::lock_guard<std::mutex> hold(mutex_);
    if (ok)
      blocks_told_ = told;
    else
      journal_failed_ = true;
    changed_.notify_all();
  };
  if (blocks.empty()) {
    done(true);
    return;
  }
  journal_->WriteWindowBeside(Entries(blocks), done);
}

void MovePass::AwaitBlock(const Block& b) {
  std::unique_lock<std::mutex> hold(mutex_);
  changed_.wait(hold, [&] {
    const bool read = blocks_read_ > b.index;
    const bool told = journal_ == nullptr || blocks_told_ > b.index || journal_failed_ ||
                      (read && !b.read);
    const bool logged = log_ == nullptr || log_state_ != 0;
    return read && told && logged;
  });
}

bool MovePass::WriteNext() {
  Block& b = planned_.front();
  AwaitBlock(b);
  // Nothing after a block whose read failed is written, nor a block whose
  // window the journal could not take.
  if (!b.read || b.k0 >= failed_at_) return false;
  if (journal_ != nullptr || log_ != nullptr) {
    const std::lock_guard<std::mutex> hold(mutex_);
    if (journal_ != nullptr && blocks_told_ <= b.index) return false;
    if (log_ != nullptr && log_state_ < 0) return false;
  }
  Progress* const bar = progress_ != nullptr ? progress_ : own_progress_.get();
  if (bar != nullptr) bar->Step(b.n);
  if (!file_.WriteRecordsAt(b.to, b.n, b.data)) {
    // What the write moved, counted in bytes: a record it ended inside
    // now holds the beginning of another.
    const int64_t bytes = file_.Position() - int64_t{b.to} * size_;
    written_ += std::clamp<int64_t>(bytes / size_, 0, b.n);
    if (bytes > 0 && bytes % size_ != 0)
      mixed_ = static_cast<int32_t>(removal_.first() + written_);
    return false;
  }
  written_ += b.n;
  room_.push_back(b.data);
  planned_.pop_front();
  return true;
}

void MovePass::Run(RemovalOutcome* outcome) {
  platform::Vfs& vfs = platform::CurrentVfs();
  if (log_ != nullptr && done_ == 0) stamping_ = true;
  if (done_ >= removal_.survivors()) {
    if (done_ == 0 && !BeginCut(outcome)) return;
    if (stamping_ && !before_queued_) {
      before_queued_ = true;
      StampBefore();
    }
    Finish(outcome);
    return;
  }
  slack_ = std::max(block_ / 16, 1);
  buffer_ = std::make_unique<Buffer>(size_, &block_, slack_, &blocks_);
  if (!*buffer_) {
    if (journal_ != nullptr) journal_->Stopped(false);
    return;  // nothing has changed
  }
  slack_ = std::min(slack_, std::max(block_ / 16, 1));
  room_.assign(buffer_->blocks().rbegin(), buffer_->blocks().rend());
  known_ = std::make_unique<Known>(kKnownWindows * blocks_ * (int64_t{block_} + slack_));
  // The journal is made (or, for a pass that goes on, the data file
  // flushed) beside, while the first blocks are read.
  if (journal_ != nullptr) journal_->Begin(file_.file, written_);
  BeginLog();
  PlanAhead();

  EnginePort& port = CurrentPort();
  const int64_t moves = removal_.survivors() - done_;
  if (progress_ == nullptr && moves > kQuietMoves && port.Watched())
    own_progress_ = port.OpenProgress(ShortStr(), ShortStr(words::kMovingMessage),
                                      static_cast<int32_t>(std::min<int64_t>(moves - 1, INT32_MAX)));
  bool stopped = false;
  int64_t flushed_window = 0;
  while (!planned_.empty()) {
    // The moves of the windows before this one reach the disk beside its
    // writes; the journal says so with a window written after that.
    const int64_t w = planned_.front().window;
    if (journal_ != nullptr && w > flushed_window) {
      journal_->FlushDataBeside(file_.file, written_);
      flushed_window = w;
    }
    if (!WriteNext()) {
      stopped = true;
      break;
    }
    PlanAhead();
  }
  vfs.AwaitBeside();
  // A block that was not written because a read failed before it leaves
  // the read's code to be told.
  if (stopped && stopped_reading() && file_.lastError == platform::kOk) file_.NoteError(read_code_);
  own_progress_.reset();
  const bool changed = written_ > done_ || mixed_ >= 0;
  if (log_ != nullptr && log_state_ < 0 && !changed &&
      (journal_ == nullptr || !journal_->Failed())) {
    // The log could not take the removal's item: nothing moved.
    if (journal_ != nullptr) journal_->Stopped(false);
    outcome->refusal = RemovalOutcome::Refusal::kNoLog;
    outcome->cause = log_code_;
    return;
  }
  if (journal_ != nullptr && journal_->Failed()) {
    if (!changed) {
      // The journal could not be made, or its first window not written:
      // nothing moved.
      journal_->Stopped(false);
      outcome->refusal = RemovalOutcome::Refusal::kNoJournal;
      outcome->cause = journal_->FailureCode();
      return;
    }
    stopped = true;
    if (file_.lastError == platform::kOk) outcome->cause = journal_->FailureCode();
  }
  if (stopped) {
    Stopped(outcome, changed);
    return;
  }
  Finish(outcome);
}

// The order of the steps is what keeps a power cut from losing a record:
// until a flush, the disk may hold any part of what was written, and a cut
// (the file's length) may reach it before the moved records do. So the
// moves are flushed first; only then is the file cut, and the cut flushed
// in its turn. A crash before the cut reached the disk leaves the last
// records twice; after it, the file as the removal makes it.
void MovePass::Finish(RemovalOutcome* outcome) {
  bool stopped = written_ > 0 && !file_.FlushChanges();
  bool cut = false;
  // The length is the one read under the lock: the moves do not change it.
  if (!stopped) stopped = !file_.CutAt(int64_t{removal_.final_count()} * size_, &cut, length_);
  if (stopped) {
    Stopped(outcome, written_ > done_);
    return;
  }
  outcome->gone = removal_.removed();
  outcome->complete = true;
  // The log's "done", beside while the cut is flushed: a crash before the
  // cut is on the disk leaves the journal, and the run that finds it
  // writes it again.
  std::atomic<int> logged{platform::kOk};
  if (log_ != nullptr && log_->IsOpen()) {
    FileStamp stamp;
    const bool known = Stamp(&stamp);
    platform::CurrentVfs().Beside(kJournalLane, [this, stamp, known, &logged] {
      logged = known ? log_->WriteDone(entry_->id, stamp, false) : platform::kErrReadFault;
      log_->Close();
    });
  }
  const auto await_log = [&] {
    platform::CurrentVfs().AwaitBeside();
    if (logged != platform::kOk) {
      outcome->log_unfinished = true;
      outcome->log_cause = logged;
    }
  };
  // Until the cut has reached the disk, a crash may bring back the last
  // records: the survivors among them would then stand twice.
  if (cut && !file_.FlushChanges()) {
    await_log();
    outcome->unsure = true;
    for (const RemovalRun& r : removal_.SurvivorRuns()) {
      const int64_t from = std::max<int64_t>(r.first, removal_.final_count());
      if (from < r.first + r.count) outcome->twice.push_back({static_cast<int32_t>(from), r.first + r.count - from});
    }
    // The journal stays: the next run finds the file as the disk holds it.
    if (journal_ != nullptr) {
      journal_->Stopped(true);
      outcome->resumable = true;
    }
    return;
  }
  await_log();
  // The cut is on the disk: the journal goes, before the whole-file lock,
  // so that no other station finds it of a pass already whole.
  if (journal_ != nullptr && !keep_journal_) journal_->Remove();
}

// Places before the limit hold records of the new order, places from it on
// what they held before (but for a mixed one).
void MovePass::Stopped(RemovalOutcome* outcome, bool changed) {
  const int64_t limit = removal_.first() + written_;
  outcome->gone = 0;
  for (const RemovalRun& r : removal_.runs())
    outcome->gone += std::clamp<int64_t>(limit - r.first, 0, r.count);
  outcome->mixed = mixed_;
  // Survivors that reached a new place and still stand whole at their old
  // one.
  for (int64_t k = 0; k < written_;) {
    const Removal::Stretch s = removal_.StretchAt(k);
    const int64_t n = std::min<int64_t>(s.n, written_ - k);
    const int64_t from = std::max<int64_t>(s.from, limit);
    int64_t end = s.from + n;
    if (from < end) {
      // A mixed place is told apart.
      if (mixed_ >= from && mixed_ < end) {
        if (mixed_ > from) outcome->twice.push_back({static_cast<int32_t>(from), mixed_ - from});
        if (end > mixed_ + 1) outcome->twice.push_back({mixed_ + 1, end - mixed_ - 1});
      } else {
        outcome->twice.push_back({static_cast<int32_t>(from), end - from});
      }
    }
    k += n;
  }
  if (journal_ != nullptr) {
    journal_->Stopped(changed);
    outcome->resumable = changed && journal_->Kept();
  }
}
