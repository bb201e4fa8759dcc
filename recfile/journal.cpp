// The journal of a pass: written before the first move and before each
// block, removed after the final flush; read back by the next run, which
// finishes the pass only where the file's own contents show exactly how
// far the moves came.
#include "recfile/journal.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "platform/platform.h"

using platform::CurrentVfs;

namespace {

constexpr uint32_t kVersion = 1;
constexpr char kHeaderMagic[4] = {'R', 'D', 'J', '1'};
constexpr char kEntryMagic[4] = {'R', 'D', 'B', '1'};
constexpr size_t kHeaderFixed = 48;  // before the runs
constexpr size_t kEntryFixed = 40;   // before the checks of the records
constexpr size_t kFullSize = 24;     // a record's whole checks in an entry
// The header and each entry take whole pages of this size, each beginning
// at the start of a page: a write of them never needs the rest of a page
// read first (a share's client would ask the server for it).
constexpr size_t kPage = 4096;
size_t Paged(size_t n) { return (n + kPage - 1) / kPage * kPage; }
// A journal longer than this is none of ours.
constexpr int64_t kMaxJournal = int64_t{512} << 20;
// Records read at a time while the file is checked.
constexpr int32_t kCheckBlock = 64;

uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                            static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  out.insert(out.end(), bytes, bytes + 4);
}
void Put64(std::vector<uint8_t>& out, uint64_t v) {
  Put32(out, static_cast<uint32_t>(v));
  Put32(out, static_cast<uint32_t>(v >> 32));
}
void PutMagic(std::vector<uint8_t>& out, const char (&magic)[4]) {
  for (char c : magic) out.push_back(static_cast<uint8_t>(c));
}

uint8_t* Store32(uint8_t* q, uint32_t v) {
  for (int i = 0; i < 4; ++i) q[i] = static_cast<uint8_t>(v >> (8 * i));
  return q + 4;
}
uint8_t* Store64(uint8_t* q, uint64_t v) {
  return Store32(Store32(q, static_cast<uint32_t>(v)), static_cast<uint32_t>(v >> 32));
}

uint32_t Get32(const uint8_t* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
uint64_t Get64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Writes all of a buffer at an offset.
bool WriteAll(platform::File* f, int64_t offset, const std::vector<uint8_t>& bytes) {
  int32_t done = 0;
  return CurrentVfs().Write(f, offset, bytes.data(),
                            static_cast<int32_t>(bytes.size()), &done) == platform::kOk &&
         done == static_cast<int32_t>(bytes.size());
}

// The check of the record at a position, read straight from the file;
// false when it cannot be read whole.
bool RecordCheck(const RecordFile& file, int32_t position, uint64_t* check) {
  std::vector<uint8_t> record(static_cast<size_t>(file.recordSize));
  int32_t done = 0;
  if (CurrentVfs().Read(file.file, int64_t{position} * file.recordSize, record.data(),
                        file.recordSize, &done) != platform::kOk ||
      done != file.recordSize)
    return false;
  *check = CheckOf(record.data(), record.size());
  return true;
}

// The journal's header as read back.
struct Header {
  int32_t record_size = 0;
  int64_t length = 0;
  int32_t count = 0;
  uint64_t before_check = 0;
  uint64_t last_check = 0;
  std::vector<int32_t> removed;
  size_t size = 0;  // bytes, the entries follow
};

std::vector<uint8_t> HeaderBytes(const RecordFile& file, int64_t length, int32_t count,
                                 const std::vector<int32_t>& removed,
                                 uint64_t before_check, uint64_t last_check) {
  std::vector<std::pair<int32_t, int32_t>> runs;
  for (int32_t p : removed) {
    if (!runs.empty() && runs.back().first + runs.back().second == p)
      ++runs.back().second;
    else
      runs.emplace_back(p, 1);
  }
  std::vector<uint8_t> out;
  PutMagic(out, kHeaderMagic);
  Put32(out, kVersion);
  Put32(out, static_cast<uint32_t>(file.recordSize));
  Put32(out, static_cast<uint32_t>(runs.size()));
  Put64(out, static_cast<uint64_t>(length));
  Put32(out, static_cast<uint32_t>(count));
  Put32(out, 0);
  Put64(out, before_check);
  Put64(out, last_check);
  for (const auto& [first, n] : runs) {
    Put32(out, static_cast<uint32_t>(first));
    Put32(out, static_cast<uint32_t>(n));
  }
  Put64(out, CheckOf(out.data(), out.size()));
  out.resize(Paged(out.size()), 0);
  return out;
}

bool ParseHeader(const std::vector<uint8_t>& bytes, Header* h) {
  if (bytes.size() < kHeaderFixed + 8 || std::memcmp(bytes.data(), kHeaderMagic, 4) != 0 ||
      Get32(&bytes[4]) != kVersion)
    return false;
  const uint64_t runs = Get32(&bytes[12]);
  if (runs > (bytes.size() - kHeaderFixed - 8) / 8) return false;
  h->size = kHeaderFixed + 8 * runs + 8;
  if (Get64(&bytes[h->size - 8]) != CheckOf(bytes.data(), h->size - 8)) return false;
  h->record_size = static_cast<int32_t>(Get32(&bytes[8]));
  h->length = static_cast<int64_t>(Get64(&bytes[16]));
  h->count = static_cast<int32_t>(Get32(&bytes[24]));
  h->before_check = Get64(&bytes[32]);
  h->last_check = Get64(&bytes[40]);
  if (h->record_size < 1 || h->count < 1 || h->length < int64_t{h->count} * h->record_size)
    return false;
  int64_t next = 0;
  for (uint64_t i = 0; i < runs; ++i) {
    const auto first = static_cast<int32_t>(Get32(&bytes[kHeaderFixed + 8 * i]));
    const auto n = static_cast<int32_t>(Get32(&bytes[kHeaderFixed + 8 * i + 4]));
    if (first < next || n < 1 || int64_t{first} + n > h->count) return false;
    for (int32_t p = first; p < first + n; ++p) h->removed.push_back(p);
    next = int64_t{first} + n;
  }
  return !h->removed.empty();
}

// One block entry as read back.
struct Entry {
  uint32_t sequence = 0;
  uint32_t window = 0;  // the sequence number of its window's first entry
  int64_t done = 0;
  int32_t from = 0, to = 0, span = 0;
  std::vector<uint64_t> checks;  // quick checks of the records read
  struct Full {
    int32_t j;  // the record of the block
    uint64_t new_check, old_check;
  };
  std::vector<Full> full;
};

// The survivors of a pass: the position each is read from, in order; the
// k-th goes to first + k.
struct Pass {
  int32_t first = 0;
  int32_t count = 0;
  int32_t final_count = 0;  // records after the cut
  std::vector<int32_t> source;

  Pass(const std::vector<int32_t>& removed, int32_t records) : first(removed.front()), count(records) {
    final_count = count - static_cast<int32_t>(removed.size());
    size_t r = 0;
    for (int32_t p = first; p < count; ++p) {
      if (r < removed.size() && removed[r] == p) {
        ++r;
        continue;
      }
      source.push_back(p);
    }
  }
  bool Removed(int32_t p, const std::vector<int32_t>& removed) const {
    return std::binary_search(removed.begin(), removed.end(), p);
  }
};

// The entries that follow the header, as far as they are whole, numbered
// in order and agree with the pass; `end` gets the byte after the last.
std::vector<Entry> ParseEntries(const std::vector<uint8_t>& bytes, const Header& h,
                                const Pass& pass, int64_t* end, uint32_t* last_sequence) {
  std::vector<Entry> entries;
  size_t at = Paged(h.size);
  *end = static_cast<int64_t>(at);
  *last_sequence = 0;
  const auto survivors = static_cast<int64_t>(pass.source.size());
  while (at + kEntryFixed + 8 <= bytes.size()) {
    const uint8_t* p = &bytes[at];
    if (std::memcmp(p, kEntryMagic, 4) != 0 || Get32(p + 4) != *last_sequence + 1) break;
    Entry e;
    e.done = static_cast<int64_t>(Get64(p + 8));
    e.from = static_cast<int32_t>(Get32(p + 16));
    e.to = static_cast<int32_t>(Get32(p + 20));
    e.span = static_cast<int32_t>(Get32(p + 24));
    const uint32_t fulls = Get32(p + 28);
    e.sequence = *last_sequence + 1;
    e.window = Get32(p + 32);
    // A window begins with its own entry or goes on with the one before.
    const bool window_agrees =
        e.window == e.sequence || (!entries.empty() && e.window == entries.back().window);
    if (e.span < 1 || e.done < 0 || e.done + e.span > survivors ||
        fulls > static_cast<uint32_t>(e.span) || !window_agrees || Get32(p + 36) != 0)
      break;
    const size_t size =
        kEntryFixed + 8 * static_cast<size_t>(e.span) + kFullSize * fulls + 8;
    if (at + size > bytes.size() || Get64(p + size - 8) != CheckOf(p, size - 8)) break;
    // What the pass itself would move there.
    const auto k = static_cast<size_t>(e.done);
    if (e.to != pass.first + e.done || e.from != pass.source[k] ||
        pass.source[k + static_cast<size_t>(e.span) - 1] != e.from + e.span - 1)
      break;
    for (int32_t j = 0; j < e.span; ++j) e.checks.push_back(Get64(p + kEntryFixed + 8 * j));
    bool whole = true;
    for (uint32_t i = 0; i < fulls; ++i) {
      const uint8_t* f = p + kEntryFixed + 8 * static_cast<size_t>(e.span) + kFullSize * i;
      const auto j = static_cast<int32_t>(Get32(f));
      if (j < 0 || j >= e.span) whole = false;
      e.full.push_back({j, Get64(f + 8), Get64(f + 16)});
    }
    if (!whole) break;
    entries.push_back(std::move(e));
    ++*last_sequence;
    at += Paged(size);
    *end = static_cast<int64_t>(at);
  }
  return entries;
}

bool ReadJournal(const std::string& name, std::vector<uint8_t>* bytes) {
  platform::File* f = nullptr;
  if (CurrentVfs().Open(name, platform::kAccessRead, platform::kShareValueDenyNone, &f) !=
      platform::kOk)
    return false;
  int64_t length = 0;
  bool ok = CurrentVfs().Length(f, &length) == platform::kOk && length <= kMaxJournal;
  if (ok) {
    bytes->resize(static_cast<size_t>(length));
    int32_t done = 0;
    ok = length == 0 ||
         (CurrentVfs().Read(f, 0, bytes->data(), static_cast<int32_t>(length), &done) ==
              platform::kOk &&
          done == length);
  }
  CurrentVfs().Close(f);
  return ok;
}

// The quick and the whole checks of the file's records from position
// `first` to `count`; false when they cannot be read.
bool FileChecks(const RecordFile& file, int32_t first, int32_t count,
                std::vector<uint64_t>* quick, std::vector<uint64_t>* checks) {
  const int32_t size = file.recordSize;
  std::vector<uint8_t> block(static_cast<size_t>(kCheckBlock) * size);
  quick->assign(static_cast<size_t>(count - first), 0);
  checks->assign(static_cast<size_t>(count - first), 0);
  for (int32_t p = first; p < count; p += kCheckBlock) {
    const int32_t n = std::min(kCheckBlock, count - p);
    int32_t done = 0;
    if (CurrentVfs().Read(file.file, int64_t{p} * size, block.data(), n * size, &done) !=
            platform::kOk ||
        done != n * size)
      return false;
    for (int32_t j = 0; j < n; ++j) {
      const uint8_t* record = &block[static_cast<size_t>(j) * size];
      (*quick)[static_cast<size_t>(p - first + j)] = QuickCheckOf(record, static_cast<size_t>(size));
      (*checks)[static_cast<size_t>(p - first + j)] = CheckOf(record, static_cast<size_t>(size));
    }
  }
  return true;
}

// Survivors [0, k): the positions they are read from.
std::vector<int32_t> SourcesUpTo(const Pass& pass, int64_t k) {
  const auto n = static_cast<size_t>(std::clamp<int64_t>(k, 0, static_cast<int64_t>(pass.source.size())));
  return {pass.source.begin(), pass.source.begin() + static_cast<std::ptrdiff_t>(n)};
}

void RemoveJournal(const std::string& name) { CurrentVfs().Remove(name); }

}  // namespace

// Four independent lanes of 8-byte words, so that the processor works on
// them side by side (every record read by a pass is checked), mixed
// together at the end.
uint64_t CheckOf(const void* bytes, size_t size) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  uint64_t lane[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                      0x85EBCA77C2B2AE63ull};
  size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    for (int j = 0; j < 4; ++j) {
      uint64_t w;
      std::memcpy(&w, p + i + 8 * static_cast<size_t>(j), 8);
      lane[j] = (lane[j] ^ w) * 0x87C37B91114253D5ull;
      lane[j] ^= lane[j] >> 31;
    }
  }
  uint64_t h = Mix(size);
  for (uint64_t l : lane) h = Mix(h ^ l);
  uint64_t tail = 0;
  for (size_t j = 0; i + j < size; ++j) {
    tail |= uint64_t{p[i + j]} << (8 * (j % 8));
    if (j % 8 == 7 || i + j + 1 == size) {
      h = Mix(h ^ tail);
      tail = 0;
    }
  }
  return h;
}

uint64_t QuickCheckOf(const void* record, size_t size) {
  if (size < 64) return CheckOf(record, size);
  const auto* p = static_cast<const uint8_t*>(record);
  // Eight words: two at the start, four around the middle, two at the end,
  // in two lanes.
  uint64_t w[8];
  std::memcpy(w, p, 16);
  std::memcpy(w + 2, p + size / 2 - 16, 32);
  std::memcpy(w + 6, p + size - 16, 16);
  uint64_t a = 0x9E3779B97F4A7C15ull ^ size, b = 0xC2B2AE3D27D4EB4Full;
  for (int i = 0; i < 8; i += 2) {
    a = std::rotl((a ^ w[i]) * 0x87C37B91114253D5ull, 29);
    b = std::rotl((b ^ w[i + 1]) * 0x4CF5AD432745937Full, 31);
  }
  return Mix(a ^ Mix(b));
}

std::string JournalName(std::string_view data_name) {
  return std::string(data_name) + ".rdj";
}

bool JournalExists(std::string_view data_name) {
  platform::EntryKind kind = platform::EntryKind::kNone;
  return CurrentVfs().Stat(JournalName(data_name), &kind) == platform::kOk &&
         kind == platform::EntryKind::kFile;
}

// ---- Writing -------------------------------------------------------------

PassJournal::~PassJournal() { Drop(); }

void PassJournal::Drop() {
  // Every job of the journal's lane has ended: the journal is let go only
  // between passes, or after one, once the moves' jobs were awaited.
  if (file_ != nullptr) CurrentVfs().Close(file_);
  file_ = nullptr;
  window_.clear();
  window_first_ = 0;
  broken_ = false;
}

// The journal's writes go in a lane of their own, beside the moves and
// their reads: on a share each is a round trip, and the moves need not
// wait for it but before the blocks it tells of. A write that fails leaves
// the journal behind the moves: the rest of its writes are not made, and
// it goes when the pass ends (AfterStop, AfterFinalFlush). The file is
// handed over with the job, so that the job reads nothing the moves'
// lane changes.
void PassJournal::WriteBeside(std::vector<uint8_t> bytes, int64_t at, bool sync, bool close) {
  platform::File* const f = file_;
  CurrentVfs().Beside(kJournalLane, [this, f, bytes = std::move(bytes), at, sync, close] {
    if (!broken_) {
      bool written = WriteAll(f, at, bytes);
      if (written && sync) written = CurrentVfs().Sync(f) == platform::kOk;
      if (!written) broken_ = true;
    }
    if (close) CurrentVfs().Close(f);
  });
}

bool PassJournal::BeforeFirstMove(RecordFile& file, const std::vector<int32_t>& removed,
                                  int32_t count, int64_t done) {
  if (continuing_) {  // a pass taken up again (Continue)
    continuing_ = false;
    return true;
  }
  (void)done;
  Drop();
  kept_ = false;
  data_ = &file;
  name_ = JournalName(file.HostName());
  // The pass counted the records under its lock a moment ago.
  const int64_t length = file.CountedLength();
  uint64_t before = 0, last = 0;
  if ((removed.front() > 0 && !RecordCheck(file, removed.front() - 1, &before)) ||
      !RecordCheck(file, count - 1, &last))
    return true;  // what cannot be read is not moved either: no journal
  // A journal that is there belongs to a pass not finished yet.
  const int created = CurrentVfs().CreateNew(name_, &file_);
  if (created != platform::kOk) {
    file_ = nullptr;
    return created != platform::kErrFileExists;
  }
  kept_ = true;
  // The header is written and flushed while the first window is read,
  // before any of its blocks is written: a journal without its header is
  // of a pass that changed nothing. The entries that follow are not
  // flushed: after a power cut that lost some, the blocks they told of are
  // found moved without an entry, and the journal is refused.
  std::vector<uint8_t> header = HeaderBytes(file, length, count, removed, before, last);
  end_ = static_cast<int64_t>(header.size());
  WriteBeside(std::move(header), 0, true, false);
  sequence_ = 0;
  first_ = removed.front();
  quick_.assign(static_cast<size_t>(count - first_), 0);
  known_.assign(static_cast<size_t>(count - first_), 0);
  return true;
}

bool PassJournal::Continue(RecordFile& file, int64_t end, uint32_t sequence, int32_t first,
                           std::vector<uint64_t> quick, std::vector<uint8_t> known) {
  Drop();
  kept_ = false;
  first_ = first;
  quick_ = std::move(quick);
  known_ = std::move(known);
  data_ = &file;
  name_ = JournalName(file.HostName());
  if (CurrentVfs().Open(name_, platform::kAccessReadWrite, platform::kShareValueDenyNone,
                        &file_) != platform::kOk) {
    file_ = nullptr;
    return false;
  }
  // What lies after the last whole entry is of no use.
  if (CurrentVfs().Truncate(file_, end) != platform::kOk) {
    Drop();
    return false;
  }
  end_ = end;
  sequence_ = sequence;
  continuing_ = true;
  kept_ = true;
  return true;
}

void PassJournal::BeforeBlockWrite(int64_t done, int32_t from, int32_t to, int32_t span,
                                   const uint8_t* records) {
  if (file_ == nullptr) return;
  const auto size = static_cast<size_t>(data_->recordSize);
  const auto at = [&](int32_t p) { return static_cast<size_t>(p - first_); };
  const auto record = [&](int32_t j) { return records + static_cast<size_t>(j) * size; };
  // What the places read held before the pass.
  for (int32_t j = 0; j < span; ++j) {
    quick_[at(from + j)] = QuickCheckOf(record(j), size);
    known_[at(from + j)] = 1;
  }
  // Places whose quick checks would not tell the record that moves there
  // from the one there before get whole checks: a removed record's (never
  // read) and one whose quick check is the same.
  fulls_.clear();
  for (int32_t j = 0; j < span; ++j) {
    const int32_t d = to + j;
    if (!known_[at(d)]) {
      fulls_.push_back({j, CheckOf(record(j), size), 0});
    } else if (quick_[at(d)] == quick_[at(from + j)]) {
      uint64_t old = 0;
      if (d >= from && d < from + span)
        old = CheckOf(record(d - from), size);
      else if (!RecordCheck(*data_, d, &old))
        old = 0;
      fulls_.push_back({j, CheckOf(record(j), size), old});
    }
  }
  const size_t used = kEntryFixed + 8 * static_cast<size_t>(span) + kFullSize * fulls_.size() + 8;
  if (window_first_ == 0) window_first_ = sequence_ + 1;
  const size_t at_entry = window_.size();
  window_.resize(at_entry + Paged(used), 0);
  uint8_t* const entry = window_.data() + at_entry;
  uint8_t* q = entry;
  std::memcpy(q, kEntryMagic, 4);
  q = Store32(q + 4, ++sequence_);
  q = Store64(q, static_cast<uint64_t>(done));
  q = Store32(q, static_cast<uint32_t>(from));
  q = Store32(q, static_cast<uint32_t>(to));
  q = Store32(q, static_cast<uint32_t>(span));
  q = Store32(q, static_cast<uint32_t>(fulls_.size()));
  q = Store32(q, window_first_);
  q = Store32(q, 0);
  for (int32_t j = 0; j < span; ++j) q = Store64(q, quick_[at(from + j)]);
  for (const FullCheck& f : fulls_) {
    q = Store32(q, static_cast<uint32_t>(f.j));
    q = Store32(q, 0);
    q = Store64(q, f.new_check);
    q = Store64(q, f.old_check);
  }
  Store64(q, CheckOf(entry, used - 8));
}

void PassJournal::BeforeWindowWrite(bool last) {
  if (file_ == nullptr || window_.empty()) return;
  const auto size = static_cast<int64_t>(window_.size());
  std::vector<uint8_t> bytes;
  bytes.swap(window_);
  WriteBeside(std::move(bytes), end_, false, last);
  end_ += size;
  // The next entry begins a window of its own.
  window_first_ = 0;
  // After the last window's entries the journal is not written again:
  // it is closed beside the last moves, and only its name is left to
  // remove.
  if (last) file_ = nullptr;
}

void PassJournal::AfterFinalFlush() {
  if (!kept_) return;
  Drop();
  kept_ = false;
  RemoveJournal(name_);
}

void PassJournal::AfterStop(bool changed) {
  const bool behind = broken_;
  Drop();
  // A pass that changed nothing leaves nothing to finish; a journal that
  // fell behind the moves would only be refused.
  if (kept_ && (!changed || behind)) RemoveJournal(name_);
  kept_ = false;
}

// ---- Finishing -----------------------------------------------------------

namespace {

// The journal and the file, as found: what the pass did and how far.
class Finisher {
 public:
  Finisher(RecordFile& file, InterruptedPass* result) : file_(file), r_(*result) {}

  void Run();

 private:
  void Refuse(int64_t survivors_moved_at_most) {
    r_.kind = InterruptedPass::kRefused;
    if (pass_) r_.twice = SourcesUpTo(*pass_, survivors_moved_at_most);
  }
  // The file was cut already: only the journal is left to go.
  void AfterTheCut(const std::vector<Entry>& entries);
  void InTheMoves(const std::vector<Entry>& entries, int64_t end, uint32_t sequence);

  RecordFile& file_;
  InterruptedPass& r_;
  Header h_;
  std::unique_ptr<Pass> pass_;
};

void Finisher::Run() {
  std::vector<uint8_t> bytes;
  if (!ReadJournal(r_.journal, &bytes)) {
    r_.kind = InterruptedPass::kRefused;
    return;
  }
  if (!ParseHeader(bytes, &h_)) {
    // The header goes to the disk before the first move: without it, no
    // record has moved.
    RemoveJournal(r_.journal);
    return;
  }
  r_.removed = h_.removed;
  pass_ = std::make_unique<Pass>(h_.removed, h_.count);
  int64_t end = 0;
  uint32_t sequence = 0;
  const std::vector<Entry> entries = ParseEntries(bytes, h_, *pass_, &end, &sequence);
  int64_t logged = 0;  // survivors whose moves the journal tells of
  for (const Entry& e : entries) logged = std::max(logged, e.done + e.span);

  int64_t length = 0;
  uint64_t before = 0;
  if (h_.record_size != file_.recordSize ||
      CurrentVfs().Length(file_.file, &length) != platform::kOk ||
      (pass_->first > 0 &&
       (!RecordCheck(file_, pass_->first - 1, &before) || before != h_.before_check))) {
    Refuse(logged);
    return;
  }
  if (length == int64_t{pass_->final_count} * h_.record_size) {
    AfterTheCut(entries);
    return;
  }
  uint64_t last = 0;
  if (length != h_.length || !RecordCheck(file_, h_.count - 1, &last) ||
      last != h_.last_check) {
    Refuse(logged);
    return;
  }
  InTheMoves(entries, end, sequence);
}

// What the journal's entries tell of the places of the pass: the quick
// check of each record the pass read (what the place held before it), and
// for each place written to, what the record moved there holds.
struct Places {
  int32_t first;
  std::vector<uint64_t> was;  // quick checks, by position
  std::vector<uint8_t> known;  // read by the pass
  std::vector<uint64_t> new_quick;
  std::vector<bool> whole;  // the place's checks are whole ones
  std::vector<uint64_t> new_check, old_check;
  int32_t logged_end;  // places written to end here
  int64_t logged = 0;  // survivors whose moves the entries tell of

  Places(const Pass& pass, const std::vector<Entry>& entries)
      : first(pass.first), logged_end(pass.first) {
    const size_t n = static_cast<size_t>(pass.count - pass.first);
    was.assign(n, 0);
    known.assign(n, 0);
    new_quick.assign(n, 0);
    whole.assign(n, false);
    new_check.assign(n, 0);
    old_check.assign(n, 0);
    for (const Entry& e : entries) {
      for (int32_t j = 0; j < e.span; ++j) {
        was[At(e.from + j)] = e.checks[static_cast<size_t>(j)];
        known[At(e.from + j)] = 1;
        new_quick[At(e.to + j)] = e.checks[static_cast<size_t>(j)];
        whole[At(e.to + j)] = false;
      }
      for (const Entry::Full& f : e.full) {
        whole[At(e.to + f.j)] = true;
        new_check[At(e.to + f.j)] = f.new_check;
        old_check[At(e.to + f.j)] = f.old_check;
      }
      logged_end = std::max(logged_end, e.to + e.span);
      logged = std::max(logged, e.done + e.span);
    }
  }
  size_t At(int32_t p) const { return static_cast<size_t>(p - first); }

  // A place written to, holding a record with these checks: whether that
  // is the record moved there, and whether it is what the place held
  // before (for a removed record: whatever is not the moved one).
  void Classify(int32_t d, uint64_t quick, uint64_t check, bool* is_new, bool* is_old) const {
    const size_t i = At(d);
    if (whole[i]) {
      *is_new = check == new_check[i];
      *is_old = old_check[i] != 0 ? check == old_check[i] : !known[i] && !*is_new;
    } else {
      *is_new = quick == new_quick[i];
      *is_old = known[i] ? quick == was[i] : !*is_new;
    }
  }
};

void Finisher::AfterTheCut(const std::vector<Entry>& entries) {
  // The last block written must be there, at its new place.
  if (!entries.empty()) {
    const Entry& e = entries.back();
    const Places places(*pass_, {e});
    std::vector<uint64_t> quick, checks;
    bool there = FileChecks(file_, e.to, e.to + e.span, &quick, &checks);
    for (int32_t j = 0; j < e.span && there; ++j) {
      bool is_new = false, is_old = false;
      places.Classify(e.to + j, quick[static_cast<size_t>(j)], checks[static_cast<size_t>(j)],
                      &is_new, &is_old);
      there = is_new;
    }
    if (!there) {
      Refuse(e.done + e.span);
      return;
    }
  }
  RemoveJournal(r_.journal);
  r_.kind = InterruptedPass::kCompleted;
}

// Which records are at their new places is read from the file: each place
// the journal's blocks write to holds either what it held before the pass
// or what the pass puts there, and the places that hold the new ones come
// first. The places after the last block the journal tells of must hold
// what they held: none may hold the record that is to move there (a block
// that reached the disk before its entry did would show so).
void Finisher::InTheMoves(const std::vector<Entry>& entries, int64_t end, uint32_t sequence) {
  const Pass& pass = *pass_;
  std::vector<uint64_t> quick, checks;  // the file's records from `first` on
  if (!FileChecks(file_, pass.first, pass.count, &quick, &checks)) {
    Refuse(static_cast<int64_t>(pass.source.size()));
    return;
  }
  const Places places(pass, entries);
  const auto at = [&](int32_t p) { return places.At(p); };
  // The places written to: new ones first, then those as they were.
  int32_t limit = pass.first;
  bool agrees = true;
  std::vector<bool> is_new(quick.size(), false);
  for (int32_t d = pass.first; d < places.logged_end && agrees; ++d) {
    bool now_new = false, now_old = false;
    places.Classify(d, quick[at(d)], checks[at(d)], &now_new, &now_old);
    is_new[at(d)] = now_new;
    if (!now_new && !now_old) agrees = false;
    if (now_new && !now_old) limit = d + 1;
  }
  for (int32_t d = pass.first; d < limit && agrees; ++d) {
    if (!is_new[at(d)]) agrees = false;
  }
  for (int32_t d = limit; d < places.logged_end && agrees; ++d) {
    bool now_new = false, now_old = false;
    places.Classify(d, quick[at(d)], checks[at(d)], &now_new, &now_old);
    if (!now_old) agrees = false;
  }
  // Every window of blocks but the last reached its places before the
  // entries of the next were written, but for its last block, which may
  // be on its way while they are (a run that finished a pass begins its
  // first window where the moves had come, which may lie before); a file
  // that holds them as they were is a copy of the file from before the
  // pass, put back.
  if (agrees && !entries.empty()) {
    const auto last_window = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) {
      return e.sequence == entries.back().window;
    });
    int32_t reached = last_window->to;
    if (last_window != entries.begin()) reached = std::min(reached, std::prev(last_window)->to);
    if (limit < reached) agrees = false;
  }
  if (!agrees) {
    Refuse(places.logged);
    return;
  }
  // The places beyond: as they were.
  for (int32_t d = places.logged_end; d < pass.final_count; ++d) {
    const int32_t src = pass.source[static_cast<size_t>(d - pass.first)];
    const bool moved = places.known[at(d)] ? quick[at(d)] != places.was[at(d)]
                                           : checks[at(d)] == checks[at(src)];
    if (moved) {
      Refuse(static_cast<int64_t>(pass.source.size()));
      return;
    }
  }
  PassJournal journal;
  journal.Continue(file_, end, sequence, pass.first, places.was, places.known);
  PassLog* const before = file_.passLog;
  file_.passLog = &journal;
  RemovalOutcome outcome;
  const bool done = file_.ResumePass(h_.removed, h_.count, limit - pass.first, &outcome);
  file_.passLog = before;
  if (!done) {
    r_.kind = InterruptedPass::kStopped;
    r_.twice = SourcesUpTo(pass, static_cast<int64_t>(pass.source.size()));
    return;
  }
  r_.kind = InterruptedPass::kCompleted;
}

}  // namespace

InterruptedPass FinishInterruptedPass(RecordFile& file) {
  InterruptedPass r;
  r.journal = JournalName(file.HostName());
  if (!file.isOpen || !JournalExists(file.HostName())) return r;
  if (!file.LockAllWaiting(WaitAsk)) {
    r.kind = InterruptedPass::kLocked;
    std::vector<uint8_t> bytes;
    Header h;
    if (ReadJournal(r.journal, &bytes) && ParseHeader(bytes, &h)) {
      r.removed = h.removed;
      r.twice = SourcesUpTo(Pass(h.removed, h.count), int64_t{h.count});
    }
    return r;
  }
  // Another station's pass may have ended while the lock was awaited.
  if (JournalExists(file.HostName())) Finisher(file, &r).Run();
  file.UnlockAllIfLocked();
  return r;
}
