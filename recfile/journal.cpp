// The journal of a pass: written before the first move and before each
// block, removed after the final flush; read back by the next run, which
// finishes the pass only where the file's own contents show exactly how
// far the moves came.
#include "recfile/journal.h"

#include <algorithm>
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
constexpr size_t kEntryFixed = 32;   // before the checks of the records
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
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutMagic(std::vector<uint8_t>& out, const char (&magic)[4]) {
  for (char c : magic) out.push_back(static_cast<uint8_t>(c));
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
  int64_t done = 0;
  int32_t from = 0, to = 0, span = 0;
  std::vector<uint64_t> checks;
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
  size_t at = h.size;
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
    if (e.span < 1 || e.done < 0 || e.done + e.span > survivors) break;
    const size_t size = kEntryFixed + 8 * static_cast<size_t>(e.span) + 8;
    if (at + size > bytes.size() || Get64(p + size - 8) != CheckOf(p, size - 8)) break;
    // What the pass itself would move there.
    const auto k = static_cast<size_t>(e.done);
    if (e.to != pass.first + e.done || e.from != pass.source[k] ||
        pass.source[k + static_cast<size_t>(e.span) - 1] != e.from + e.span - 1)
      break;
    for (int32_t j = 0; j < e.span; ++j) e.checks.push_back(Get64(p + kEntryFixed + 8 * j));
    entries.push_back(std::move(e));
    ++*last_sequence;
    at += size;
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

// The checks of the records of the file from position `first` on; false
// when they cannot be read.
bool FileChecks(const RecordFile& file, int32_t first, int32_t count,
                std::vector<uint64_t>* checks) {
  const int32_t size = file.recordSize;
  std::vector<uint8_t> block(static_cast<size_t>(kCheckBlock) * size);
  checks->assign(static_cast<size_t>(count - first), 0);
  for (int32_t p = first; p < count; p += kCheckBlock) {
    const int32_t n = std::min(kCheckBlock, count - p);
    int32_t done = 0;
    if (CurrentVfs().Read(file.file, int64_t{p} * size, block.data(), n * size, &done) !=
            platform::kOk ||
        done != n * size)
      return false;
    for (int32_t j = 0; j < n; ++j)
      (*checks)[static_cast<size_t>(p - first + j)] =
          CheckOf(&block[static_cast<size_t>(j) * size], static_cast<size_t>(size));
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

uint64_t CheckOf(const void* bytes, size_t size) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  uint64_t h = 0x9E3779B97F4A7C15ull ^ size;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = (h ^ (w * 0x87C37B91114253D5ull)) * 0x4CF5AD432745937Full;
    h ^= h >> 29;
  }
  uint64_t tail = 0;
  for (size_t j = 0; i + j < size; ++j) tail |= uint64_t{p[i + j]} << (8 * j);
  return Mix(h ^ tail);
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
  if (file_ != nullptr) CurrentVfs().Close(file_);
  file_ = nullptr;
}

bool PassJournal::BeforeFirstMove(RecordFile& file, const std::vector<int32_t>& removed,
                                  int32_t count, int64_t done) {
  if (continuing_) {  // a pass taken up again (Continue)
    continuing_ = false;
    return true;
  }
  (void)done;
  Drop();
  data_ = &file;
  name_ = JournalName(file.HostName());
  // A journal that is there belongs to a pass not finished yet.
  if (JournalExists(file.HostName())) return false;
  int64_t length = 0;
  uint64_t before = 0, last = 0;
  if (CurrentVfs().Length(file.file, &length) != platform::kOk ||
      (removed.front() > 0 && !RecordCheck(file, removed.front() - 1, &before)) ||
      !RecordCheck(file, count - 1, &last))
    return true;  // what cannot be read is not moved either: no journal
  if (CurrentVfs().Create(name_, &file_) != platform::kOk) {
    file_ = nullptr;
    return true;
  }
  const std::vector<uint8_t> header = HeaderBytes(file, length, count, removed, before, last);
  // On the disk before anything moves: a journal without its header is of
  // a pass that changed nothing.
  if (!WriteAll(file_, 0, header) || CurrentVfs().Sync(file_) != platform::kOk) {
    Drop();
    RemoveJournal(name_);
    return true;
  }
  end_ = static_cast<int64_t>(header.size());
  sequence_ = 0;
  return true;
}

bool PassJournal::Continue(RecordFile& file, int64_t end, uint32_t sequence) {
  Drop();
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
  return true;
}

void PassJournal::BeforeBlockWrite(int64_t done, int32_t from, int32_t to, int32_t span,
                                   const uint8_t* records) {
  if (file_ == nullptr) return;
  entry_.clear();
  PutMagic(entry_, kEntryMagic);
  Put32(entry_, ++sequence_);
  Put64(entry_, static_cast<uint64_t>(done));
  Put32(entry_, static_cast<uint32_t>(from));
  Put32(entry_, static_cast<uint32_t>(to));
  Put32(entry_, static_cast<uint32_t>(span));
  Put32(entry_, 0);
  const auto size = static_cast<size_t>(data_->recordSize);
  for (int32_t j = 0; j < span; ++j)
    Put64(entry_, CheckOf(records + static_cast<size_t>(j) * size, size));
  Put64(entry_, CheckOf(entry_.data(), entry_.size()));
  if (!WriteAll(file_, end_, entry_)) {
    // A journal that falls behind the moves would only be refused later.
    Drop();
    RemoveJournal(name_);
    return;
  }
  end_ += static_cast<int64_t>(entry_.size());
}

void PassJournal::BeforeCut() {
  // The moves are on the disk before the cut can be: a file found cut has
  // all of them.
  if (file_ != nullptr) data_->Flush();
}

void PassJournal::AfterFinalFlush() {
  if (file_ == nullptr) return;
  Drop();
  RemoveJournal(name_);
}

void PassJournal::AfterStop(bool changed) {
  const bool kept = file_ != nullptr;
  Drop();
  // A pass that changed nothing leaves nothing to finish.
  if (kept && !changed) RemoveJournal(name_);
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

void Finisher::AfterTheCut(const std::vector<Entry>& entries) {
  // The last block written must be there, at its new place.
  if (!entries.empty()) {
    const Entry& e = entries.back();
    std::vector<uint64_t> checks;
    if (!FileChecks(file_, e.to, e.to + e.span, &checks) || checks != e.checks) {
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
  std::vector<uint64_t> now;  // the file's records from `first` on
  if (!FileChecks(file_, pass.first, pass.count, &now)) {
    Refuse(static_cast<int64_t>(pass.source.size()));
    return;
  }
  const auto at = [&](int32_t p) { return static_cast<size_t>(p - pass.first); };
  // What the records read by the pass held: the journal's checks.
  std::vector<uint64_t> was(now.size(), 0);
  std::vector<bool> known(now.size(), false);
  int32_t logged_end = pass.first;  // places written to end here
  int64_t logged = 0;
  for (const Entry& e : entries) {
    for (int32_t j = 0; j < e.span; ++j) {
      was[at(e.from + j)] = e.checks[static_cast<size_t>(j)];
      known[at(e.from + j)] = true;
    }
    logged_end = std::max(logged_end, e.to + e.span);
    logged = std::max(logged, e.done + e.span);
  }
  // The places written to: new ones first, then those as they were.
  int32_t limit = pass.first;
  bool agrees = true;
  for (int32_t d = pass.first; d < logged_end && agrees; ++d) {
    const int32_t src = pass.source[static_cast<size_t>(d - pass.first)];
    const bool is_new = now[at(d)] == was[at(src)];
    const bool is_old = known[at(d)] ? now[at(d)] == was[at(d)]
                                     : pass.Removed(d, h_.removed) && !is_new;
    if (!is_new && !is_old) agrees = false;
    if (is_new && !is_old) limit = d + 1;
  }
  for (int32_t d = pass.first; d < limit && agrees; ++d) {
    const int32_t src = pass.source[static_cast<size_t>(d - pass.first)];
    if (now[at(d)] != was[at(src)]) agrees = false;
  }
  for (int32_t d = limit; d < logged_end && agrees; ++d) {
    if (known[at(d)] && now[at(d)] != was[at(d)]) agrees = false;
  }
  // Every block but the last reached its place before the entry of the
  // next was written; a file that holds them as they were is a copy of
  // the file from before the pass, put back.
  if (agrees && !entries.empty() && limit < entries.back().to) agrees = false;
  if (!agrees) {
    Refuse(logged);
    return;
  }
  // The places beyond: as they were.
  for (int32_t d = logged_end; d < pass.final_count; ++d) {
    const int32_t src = pass.source[static_cast<size_t>(d - pass.first)];
    const bool moved = known[at(d)] ? now[at(d)] != was[at(d)] : now[at(d)] == now[at(src)];
    if (moved) {
      Refuse(static_cast<int64_t>(pass.source.size()));
      return;
    }
  }
  PassJournal journal;
  journal.Continue(file_, end, sequence);
  PassLog* const before = file_.passLog;
  file_.passLog = &journal;
  RemovalOutcome outcome;
  const bool done = file_.ResumePass(h_.removed, h_.count, limit - pass.first, &outcome);
  file_.passLog = before;
  if (!done) {
    r_.kind = InterruptedPass::kRefused;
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
