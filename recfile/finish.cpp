// Finishing a pass cut short: the journal found beside the data file is
// read back, checked against the file's own contents, and the pass goes on
// from where its moves came, or the journal is left alone and the file as
// it is.
//
// Which places hold their new records is read from the file. Each place
// the journal's blocks write to holds what it held before the pass (old),
// what the pass puts there (new), or, where the two are the same record,
// both. The places before the point the journal says is on the disk hold
// their new records; after it, new ones come first, then old ones: the
// pass goes on at the first old one, or at the one place where the new
// ones end that holds part of its new record (a write cut short). A place
// that holds neither anywhere else, or a new one after an old one (which
// no order of the pass's writes can leave), changes nothing. A file whose places hold none of their new records is
// as it was before the pass (nothing had moved, or a copy was put back).
#include <algorithm>
#include <memory>

#include "platform/platform.h"
#include "recfile/checks.h"
#include "recfile/journal.h"
#include "recfile/page_buffer.h"
#include "recfile/pass.h"
#include "recfile/port.h"
#include "recfile/read_ahead.h"
#include "recfile/recfile.h"
#include "recfile/removal_log.h"
#include "recfile/undo.h"
#include "recfile/words.h"

using platform::CurrentVfs;

namespace {

// Bytes of the journal read at a time.
constexpr size_t kChunk = size_t{1} << 20;
// What a journal may take beyond what its entries need (its header, its
// pages), and how many runs over the whole file its entries may tell of:
// a journal larger than that is none of a pass on this file.
constexpr int64_t kJournalAllowance = int64_t{16} << 20;
constexpr int64_t kRunsAtMost = 16;

// The largest journal of a pass on a data file of `length` bytes.
int64_t LargestJournal(int64_t length, int32_t record_size) {
  const int64_t records = length / std::max(record_size, 1) + 1;
  return kJournalAllowance + kRunsAtMost * (records * 64 + (records / 16 + 1) * int64_t{kJournalPage});
}

// A place as the file holds it, against what an entry says of it. Where
// the pass never read what the place held, anything there may be it: the
// place holds its old record unless it holds the new one, and then it may
// hold both (kNewish: the pass may have written it).
enum class Held { kNew, kOld, kBoth, kNewish, kNeither };

Held Classify(const BlockEntry& e, size_t j, const uint8_t* record, size_t size, size_t* whole) {
  bool is_new = false, is_old = false, old_known = false;
  if (*whole < e.wholes.size() && static_cast<size_t>(e.wholes[*whole].j) == j) {
    const BlockEntry::Whole& w = e.wholes[(*whole)++];
    const uint64_t check = CheckOf(record, size);
    is_new = check == w.new_check;
    old_known = w.old_known;
    is_old = old_known && check == w.old_check;
  } else {
    const uint64_t quick = QuickCheckOf(record, size);
    is_new = quick == e.new_quick[j];
    old_known = e.old_known[j];
    is_old = old_known && quick == e.old_quick[j];
  }
  if (!old_known) return is_new ? Held::kNewish : Held::kOld;
  if (is_new && is_old) return Held::kBoth;
  if (is_new) return Held::kNew;
  return is_old ? Held::kOld : Held::kNeither;
}

// A pass finished: its removal's "done" in the log, with the stamp of the
// file as it is now (when known), unless the log has it already.
void CompleteLog(RecordFile& file, uint64_t id, const FileStamp* stamp, InterruptedPass* r) {
  std::vector<LogEntry> entries;
  bool damaged = false;
  const int read = ReadLog(file.LogName(), &entries, &damaged);
  const LogEntry* entry = nullptr;
  for (const LogEntry& e : entries)
    if (e.id == id) entry = &e;
  if (read == platform::kOk && entry != nullptr && entry->done) return;
  int code = read != platform::kOk              ? read
             : entry == nullptr                 ? platform::kErrFileNotFound
             : stamp == nullptr                 ? platform::kErrReadFault
                                                : platform::kOk;
  RemovalLog log;
  if (code == platform::kOk) code = log.Open(file.LogName(), file.file);
  if (code == platform::kOk) code = log.WriteDone(id, *stamp, true);
  if (code != platform::kOk) {
    r->log_unfinished = true;
    r->log_code = code;
  }
}

// The journal's items read in order, a chunk at a time.
class JournalReader {
 public:
  JournalReader(platform::File* f, int64_t length, int64_t start)
      : f_(f), length_(length), at_(start), end_(start) {}

  // The record of the next window, at the next page.
  bool NextWindow(WindowRecord* w) {
    const int64_t page = static_cast<int64_t>(kJournalPage);
    at_ = (at_ + page - 1) / page * page;
    if (!Have(kWindowRecordSize) || !LoadWindowRecord(Data(), kWindowRecordSize, w)) return false;
    at_ += static_cast<int64_t>(kWindowRecordSize);
    return true;
  }
  // The next entry of a window.
  bool NextEntry(BlockEntry* e) {
    if (!Have(EntrySize(1, 0))) return false;
    // How much the entry takes follows from its fields.
    size_t taken = 0;
    const auto n = static_cast<int32_t>(LittleEndian32(Data() + 4));
    const uint32_t wholes = LittleEndian32(Data() + 20);
    if (n < 1 || wholes > static_cast<uint32_t>(n)) return false;
    const size_t size = EntrySize(n, wholes);
    if (!Have(size) || !DecodeEntry(Data(), size, e, &taken)) return false;
    at_ += static_cast<int64_t>(taken);
    return true;
  }
  // The window's entries are all read: the next window goes at the page
  // after them (a window is padded to a page).
  void EndWindow() {
    const int64_t page = static_cast<int64_t>(kJournalPage);
    end_ = (at_ + page - 1) / page * page;
  }
  // Whether a whole window's record stands at a page from `from` on: what a
  // journal that is whole up to `from` cannot hold after it (its last
  // window cut short holds entries there, no record of a later one).
  bool WindowAfter(int64_t from) {
    const int64_t page = static_cast<int64_t>(kJournalPage);
    for (at_ = from + page; at_ + static_cast<int64_t>(kWindowRecordSize) <= length_; at_ += page) {
      WindowRecord w;
      if (Have(kWindowRecordSize) && LoadWindowRecord(Data(), kWindowRecordSize, &w)) return true;
      if (code_ != platform::kOk) return false;
    }
    return false;
  }
  // The byte after the last whole window.
  int64_t end() const { return end_; }
  int code() const { return code_; }

 private:
  static uint32_t LittleEndian32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  }
  const uint8_t* Data() const { return buf_.data() + static_cast<size_t>(at_ - buf_at_); }
  // The n bytes from at_ in the buffer; false past the journal's end or a
  // failed read.
  bool Have(size_t n) {
    if (at_ + static_cast<int64_t>(n) > length_) return false;
    if (at_ >= buf_at_ && at_ + static_cast<int64_t>(n) <= buf_at_ + static_cast<int64_t>(buf_.size()))
      return true;
    const size_t want = std::max(n, kChunk);
    const auto len = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(want), length_ - at_));
    buf_.resize(len);
    int32_t got = 0;
    code_ = CurrentVfs().Read(f_, at_, buf_.data(), static_cast<int32_t>(len), &got);
    buf_at_ = at_;
    if (code_ != platform::kOk || static_cast<size_t>(got) != len) {
      if (code_ == platform::kOk) code_ = platform::kErrReadFault;
      buf_.clear();
      return false;
    }
    return true;
  }

  platform::File* f_;
  int64_t length_;
  int64_t at_;
  int64_t end_;
  std::vector<uint8_t> buf_;
  int64_t buf_at_ = 0;
  int code_ = platform::kOk;
};

class Finisher {
 public:
  Finisher(RecordFile& file, platform::File* journal, InterruptedPass* r)
      : file_(file), journal_(journal), r_(*r) {}
  ~Finisher() {
    if (journal_ != nullptr) CurrentVfs().Close(journal_);
  }

  void Run();

 private:
  // What the entries say, checked against the pass; false for a journal
  // that cannot be read.
  bool ReadEntries(int64_t start);
  bool Unreadable(InterruptedPass::Why why, int code = 0) {
    r_.kind = InterruptedPass::kUnreadable;
    r_.why = why;
    r_.code = code;
    return false;
  }
  // Nothing changes: the records the pass may have moved may be twice.
  void Refuse(int64_t moved_at_most);
  // The stream of the survivors' bytes [0, upto) at their new places: from
  // the last entry's before it, and the places from there read; false
  // when a read fails.
  bool StampUpTo(int64_t upto, CheckStream* s);
  // The stamp of the file as the whole pass leaves it (its cut made).
  bool StampCut(FileStamp* stamp);
  // The places of an entry as the file holds them; false when they cannot
  // be read (then r_ says so).
  bool ReadPlaces(const BlockEntry& e, std::vector<Held>* held);
  bool ReadPlacesInFlux(std::vector<std::vector<Held>>* held);
  // From the start of the pass: whether the first place that tells holds
  // its new record (1; also when none tells but some may have been
  // written), its old one or neither (-1), or every place up to survivor
  // `upto` holds the same record either way (0).
  int FirstDifferingPlace(int64_t start, int64_t upto);
  // Nothing had moved: the journal goes, the file stays as it is.
  void LeftAsBefore() {
    bar_.reset();
    CurrentVfs().Close(journal_);
    journal_ = nullptr;
    CurrentVfs().Remove(r_.journal);
    r_.kind = InterruptedPass::kAsBefore;
  }
  void Step(int64_t n) {
    if (bar_) bar_->Step(static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX)));
  }

  RecordFile& file_;
  platform::File* journal_;
  InterruptedPass& r_;
  JournalHeader h_;
  Removal removal_;
  int64_t journal_length_ = 0;
  std::unique_ptr<Progress> bar_;
  std::vector<uint8_t> places_;  // a block's records read from the file

  // What ReadEntries found: the last run, where it began, how far its
  // entries go, how much of it is on the disk, and the entries from there.
  uint32_t run_ = 0;
  int64_t run_start_ = 0;
  int64_t logged_ = 0;
  int64_t durable_ = 0;
  std::vector<BlockEntry> in_flux_;
  // The stream of the survivors' bytes before each entry's block, by its
  // first survivor.
  std::vector<std::pair<int64_t, CheckStream>> stamps_;
  int64_t end_ = 0;  // the byte after the last whole window
  int first_differs_ = 0;  // FirstDifferingPlace's answer
};

bool Finisher::StampUpTo(int64_t upto, CheckStream* s) {
  *s = CheckStream();
  int64_t from = 0;
  for (const auto& [k0, stream] : stamps_)
    if (k0 <= upto && k0 >= from) {
      from = k0;
      *s = stream;
    }
  const int32_t size = file_.recordSize;
  PageBuffer buf(static_cast<size_t>(std::max(h_.block_records, 1)) * static_cast<size_t>(size));
  if (!buf) return false;
  for (int64_t k = from; k < upto;) {
    const auto n = static_cast<int32_t>(std::min<int64_t>(upto - k, h_.block_records));
    int32_t got = 0;
    if (CurrentVfs().Read(file_.file, (removal_.first() + k) * size, buf.data(), n * size, &got) !=
            platform::kOk ||
        got != n * size)
      return false;
    s->Add(buf.data(), static_cast<size_t>(got));
    k += n;
  }
  return true;
}

bool Finisher::StampCut(FileStamp* stamp) {
  CheckStream from, before;
  if (!StampUpTo(removal_.survivors(), &from)) return false;
  const int64_t split = int64_t{removal_.first()} * file_.recordSize;
  const int64_t start = StampBeforeStart(split);
  PageBuffer buf(static_cast<size_t>(std::max<int64_t>(std::min<int64_t>(split - start, int64_t{1} << 20), 1)));
  if (!buf) return false;
  for (int64_t at = start; at < split;) {
    const auto n = static_cast<int32_t>(std::min<int64_t>(split - at, static_cast<int64_t>(buf.size())));
    int32_t got = 0;
    if (CurrentVfs().Read(file_.file, at, buf.data(), n, &got) != platform::kOk || got != n) return false;
    before.Add(buf.data(), static_cast<size_t>(n));
    at += n;
  }
  stamp->length = int64_t{removal_.final_count()} * file_.recordSize;
  stamp->split = split;
  stamp->before = before.Value();
  stamp->from = from.Value();
  return true;
}

void Finisher::Refuse(int64_t moved_at_most) {
  r_.kind = InterruptedPass::kRefused;
  r_.twice.clear();
  for (int64_t k = 0; k < moved_at_most && k < removal_.survivors();) {
    const Removal::Stretch s = removal_.StretchAt(k);
    const int64_t n = std::min<int64_t>(s.n, moved_at_most - k);
    r_.twice.push_back({s.from, n});
    k += n;
  }
}

bool Finisher::ReadEntries(int64_t start) {
  JournalReader in(journal_, journal_length_, start);
  const int64_t survivors = removal_.survivors();
  WindowRecord w;
  BlockEntry e;
  while (in.NextWindow(&w)) {
    // A window of a run that went on with the pass begins that run where
    // the one before had come, or before, never before what it had on the
    // disk.
    const bool new_run = w.run != run_;
    if (w.run < run_ || (new_run && run_ != 0 && w.run != run_ + 1) ||
        (run_ == 0 && w.run != 1))
      break;
    bool whole = true;
    for (uint32_t i = 0; i < w.entries && whole; ++i) {
      whole = in.NextEntry(&e) && e.to == removal_.first() + e.k0 && e.k0 + e.n <= survivors;
      const bool begins_run = new_run && i == 0;
      if (whole && begins_run) whole = e.k0 <= logged_ && e.k0 >= durable_;
      if (whole && !begins_run) whole = e.k0 == logged_;
      if (!whole) break;
      if (begins_run) {
        run_ = w.run;
        run_start_ = e.k0;
        in_flux_.clear();
      }
      logged_ = e.k0 + e.n;
      stamps_.emplace_back(e.k0, e.stamp);
      in_flux_.push_back(e);
    }
    if (!whole) break;
    if (new_run && w.entries == 0) break;
    // What was on the disk when the window was written.
    if (w.durable > logged_) break;
    durable_ = std::max(durable_, std::max(w.durable, run_start_));
    std::erase_if(in_flux_, [&](const BlockEntry& b) { return b.k0 + b.n <= durable_; });
    in.EndWindow();
  }
  if (in.code() != platform::kOk) return Unreadable(InterruptedPass::kCannotRead, in.code());
  end_ = in.end();
  // The windows end where the first one that is not whole is: a whole one
  // after it would be a journal damaged, of moves it does not tell.
  if (in.WindowAfter(end_)) return Unreadable(InterruptedPass::kDamaged);
  if (in.code() != platform::kOk) return Unreadable(InterruptedPass::kCannotRead, in.code());
  return true;
}

bool Finisher::ReadPlaces(const BlockEntry& e, std::vector<Held>* held) {
  const auto size = static_cast<size_t>(file_.recordSize);
  places_.resize(static_cast<size_t>(e.n) * size);
  int32_t got = 0;
  const int32_t bytes = e.n * file_.recordSize;
  const int code = CurrentVfs().Read(file_.file, int64_t{e.to} * file_.recordSize,
                                     places_.data(), bytes, &got);
  if (code != platform::kOk || got != bytes) {
    r_.kind = InterruptedPass::kStopped;
    r_.code = code != platform::kOk ? code : platform::kErrReadFault;
    return false;
  }
  held->resize(static_cast<size_t>(e.n));
  size_t whole = 0;
  for (size_t j = 0; j < static_cast<size_t>(e.n); ++j)
    (*held)[j] = Classify(e, j, places_.data() + j * size, size, &whole);
  Step(e.n);
  return true;
}

// The places of every entry in flux, read through the lanes (on a share
// their round trips overlap), and what each holds.
bool Finisher::ReadPlacesInFlux(std::vector<std::vector<Held>>* held) {
  const auto size = static_cast<size_t>(file_.recordSize);
  std::vector<ReadSpan> spans;
  for (const BlockEntry& e : in_flux_)
    spans.push_back({int64_t{e.to} * file_.recordSize, e.n * file_.recordSize});
  held->assign(in_flux_.size(), {});
  const int code = ReadSpansInOrder(file_.file, spans, [&](const uint8_t* data, int32_t, size_t i) {
    const BlockEntry& e = in_flux_[i];
    std::vector<Held>& h = (*held)[i];
    h.resize(static_cast<size_t>(e.n));
    size_t whole = 0;
    for (size_t j = 0; j < static_cast<size_t>(e.n); ++j) h[j] = Classify(e, j, data + j * size, size, &whole);
    Step(e.n);
    return platform::kOk;
  });
  if (code != platform::kOk) {
    r_.kind = InterruptedPass::kStopped;
    r_.code = code;
    return false;
  }
  return true;
}

int Finisher::FirstDifferingPlace(int64_t start, int64_t upto) {
  JournalReader in(journal_, journal_length_, start);
  WindowRecord w;
  BlockEntry e;
  std::vector<Held> held;
  int64_t k = 0;
  bool newish = false;
  while (k < upto && in.NextWindow(&w)) {
    for (uint32_t i = 0; i < w.entries && k < upto; ++i) {
      if (!in.NextEntry(&e) || e.k0 != k || !ReadPlaces(e, &held)) return newish ? 1 : 0;
      for (int32_t j = 0; j < e.n && e.k0 + j < upto; ++j) {
        const Held h = held[static_cast<size_t>(j)];
        if (h == Held::kNew) return 1;
        if (h == Held::kOld || h == Held::kNeither) return -1;
        newish = newish || h == Held::kNewish;
      }
      k = e.k0 + e.n;
    }
  }
  // None that tells: places that may have been written are the pass's.
  return newish ? 1 : 0;
}

void Finisher::Run() {
  if (CurrentVfs().Length(journal_, &journal_length_) != platform::kOk) {
    Unreadable(InterruptedPass::kCannotRead, journal_->host_error);
    return;
  }
  int64_t length = 0;
  if (CurrentVfs().Length(file_.file, &length) != platform::kOk) {
    r_.kind = InterruptedPass::kStopped;
    return;
  }

  // Made, and its header not yet written: a pass writes its header (one
  // page, in one request) and flushes it before anything moves.
  if (journal_length_ == 0) {
    LeftAsBefore();
    return;
  }
  if (journal_length_ > LargestJournal(length, file_.recordSize)) {
    Unreadable(InterruptedPass::kTooLarge);
    return;
  }
  // The header: its first page, then as much more as it says it takes.
  std::vector<uint8_t> head(static_cast<size_t>(std::min<int64_t>(journal_length_, kJournalPage)));
  size_t taken = 0;
  for (;;) {
    int32_t got = 0;
    const int code = CurrentVfs().Read(journal_, 0, head.data(), static_cast<int32_t>(head.size()), &got);
    if (code != platform::kOk) {
      Unreadable(InterruptedPass::kCannotRead, code);
      return;
    }
    head.resize(static_cast<size_t>(got));
    const JournalParse parsed = DecodeHeader(head.data(), head.size(), &h_, &taken);
    if (parsed == JournalParse::kOk) break;

    if (parsed == JournalParse::kShort && static_cast<int64_t>(head.size()) < journal_length_) {
      head.resize(static_cast<size_t>(std::min<int64_t>(journal_length_, int64_t{16} << 20)));
      if (head.size() > static_cast<size_t>(got)) continue;
    }
    Unreadable(parsed == JournalParse::kOtherVersion ? InterruptedPass::kOtherVersion
               : parsed == JournalParse::kShort      ? InterruptedPass::kEmpty
                                                     : InterruptedPass::kDamaged);
    return;
  }
  // A header is written whole, its page in one request: one cut inside
  // its page is a journal damaged.
  if (journal_length_ < static_cast<int64_t>(taken)) {
    Unreadable(InterruptedPass::kDamaged);
    return;
  }
  r_.request = h_.request;
  r_.removed = h_.runs;
  // The header must fit the file as it is: before the cut, or after it.
  if (h_.record_size != file_.recordSize) {
    r_.kind = InterruptedPass::kRefused;
    return;
  }
  removal_ = Removal(h_.runs, h_.count);
  const int64_t final_length = int64_t{removal_.final_count()} * h_.record_size;
  const bool cut = length == final_length && length != h_.length;
  if (!cut && length != h_.length) {
    r_.kind = InterruptedPass::kRefused;
    return;
  }
  if (!ReadEntries(static_cast<int64_t>(taken))) return;
  const int64_t survivors = removal_.survivors();
  // The wait window from the first read of the data file: the places of
  // the last windows, those before them as far as they tell, the moves.
  EnginePort& port = CurrentPort();
  const int64_t steps = (logged_ - durable_) + std::min<int64_t>(durable_, h_.block_records) +
                        (survivors - durable_);
  if (port.Watched() && steps > 0)
    bar_ = port.OpenProgress(ShortStr(), ShortStr(words::kFinishingMessage),
                             static_cast<int32_t>(std::min<int64_t>(steps, INT32_MAX)));

  // The places the last windows wrote: new ones, then old ones.
  int64_t resume = logged_;  // the first place that holds its old record
  bool moved = false;        // a place holds its new record (not its old)
  bool torn = false;         // a place holds part of its new record
  std::vector<std::vector<Held>> held_in_flux;
  if (!ReadPlacesInFlux(&held_in_flux)) return;
  for (size_t i = 0; i < in_flux_.size(); ++i) {
    const BlockEntry& e = in_flux_[i];
    const std::vector<Held>& held = held_in_flux[i];
    for (int32_t j = 0; j < e.n; ++j) {
      const int64_t k = e.k0 + j;
      if (k < durable_) continue;
      switch (held[static_cast<size_t>(j)]) {
        case Held::kNeither:
          // A write cut short inside a record leaves its place holding the
          // beginning of the new one: only where the new ones end.
          if (torn || resume < logged_) {
            Refuse(logged_);
            return;
          }
          torn = true;
          moved = true;
          resume = k;
          break;
        case Held::kNew:
          if (resume < logged_) {  // a new record after an old one
            Refuse(logged_);
            return;
          }
          moved = true;
          break;
        case Held::kNewish:
          // Its record is there, moved or never gone: the pass may go on
          // before it or after it alike.
          moved = true;
          break;
        case Held::kOld:
          resume = std::min(resume, k);
          break;
        case Held::kBoth:
          break;
      }
    }
  }
  // Before the point on the disk, the places hold their new records, or
  // the file is a copy from before the pass: the first place that tells
  // says which.
  if (durable_ > 0) {
    first_differs_ = FirstDifferingPlace(static_cast<int64_t>(taken), durable_);
    if (r_.kind == InterruptedPass::kStopped) return;
    if (first_differs_ < 0 && moved) {
      Refuse(logged_);
      return;
    }
    moved = moved || first_differs_ > 0 || (first_differs_ == 0 && resume > durable_);
  }
  if (cut) {
    // The cut comes after every move: every place holds its new record.
    if (resume < logged_ || logged_ != survivors || first_differs_ < 0) {
      Refuse(logged_);
      return;
    }
    // The log is told before the journal goes: a crash between the two
    // leaves the journal, and the next run tells the log.
    if (h_.log_id != 0) {
      FileStamp stamp;
      const bool known = StampCut(&stamp);
      CompleteLog(file_, h_.log_id, known ? &stamp : nullptr, &r_);
    }
    bar_.reset();
    CurrentVfs().Close(journal_);
    journal_ = nullptr;
    CurrentVfs().Remove(r_.journal);
    r_.kind = InterruptedPass::kCompleted;
    return;
  }
  if (!moved) {
    LeftAsBefore();
    return;
  }
  // Goes on: what lies after the last whole window is of no use.
  if (int code = CurrentVfs().Truncate(journal_, end_)) {
    r_.kind = InterruptedPass::kStopped;
    r_.code = code;
    Refuse(survivors);
    r_.kind = InterruptedPass::kStopped;
    return;
  }
  Step(resume - durable_);
  PassJournal journal;
  journal.TakeUp(journal_, r_.journal, run_ + 1, end_);
  journal_ = nullptr;
  MovePass pass(file_, removal_, length, resume);
  pass.SetJournal(&journal);
  pass.KeepJournal();
  bool stamped = false;
  if (h_.log_id != 0) {
    CheckStream before;
    stamped = StampUpTo(resume, &before);
    if (stamped) pass.SetStamp(before);
  }
  pass.SetProgress(bar_.get());
  RemovalOutcome outcome;
  {
    const platform::InterruptHold hold;
    pass.Run(&outcome);
  }
  bar_.reset();
  if (!outcome.complete || outcome.unsure) {
    Refuse(survivors);
    r_.kind = InterruptedPass::kStopped;
    r_.code = outcome.cause != 0 ? outcome.cause : file_.lastError;
    return;
  }
  if (h_.log_id != 0) {
    FileStamp stamp;
    stamped = stamped && pass.Stamp(&stamp);
    CompleteLog(file_, h_.log_id, stamped ? &stamp : nullptr, &r_);
  }
  journal.Remove();
  r_.kind = InterruptedPass::kCompleted;
}

}  // namespace

namespace {

// Opens the journal at its name: false when there is none; else r->kind
// is kUnreadable when it cannot be opened as one.
bool OpenJournal(InterruptedPass* r, platform::File** journal) {
  platform::EntryKind kind = platform::EntryKind::kNone;
  const int code =
      CurrentVfs().OpenRegular(r->journal, platform::kAccessReadWrite, journal, &kind);
  // A name too long for the folder cannot be there either; the pass
  // that would need it says so when it cannot make it.
  if (code == platform::kErrFileNotFound || code == platform::kErrPathNotFound ||
      code == platform::kErrNameTooLong)
    return false;
  if (code != platform::kOk) {
    *journal = nullptr;
    r->kind = InterruptedPass::kUnreadable;
    r->why = kind == platform::EntryKind::kFile || kind == platform::EntryKind::kNone
                 ? InterruptedPass::kCannotOpen
                 : InterruptedPass::kNotAFile;
    r->code = code;
  }
  return true;
}

}  // namespace

// The journal is looked up before the lock, and opened again once the lock
// is had: a pass that another station ran meanwhile removes its journal
// before it lets the lock go, and no handle of this run keeps it there.
InterruptedPass FinishInterruptedPass(RecordFile& file) {
  InterruptedPass r;
  r.journal = file.JournalName();
  if (!file.isOpen) return r;
  platform::File* journal = nullptr;
  if (!OpenJournal(&r, &journal) || journal == nullptr) return r;
  CurrentVfs().Close(journal);
  if (!file.LockAllWaiting(WaitAsk)) {
    r.kind = InterruptedPass::kBusy;
    return r;
  }
  if (OpenJournal(&r, &journal) && journal != nullptr) {
    uint8_t mark[4] = {};
    int32_t got = 0;
    if (CurrentVfs().Read(journal, 0, mark, 4, &got) == platform::kOk &&
        IsUndoJournal(mark, static_cast<size_t>(got))) {
      FinishInterruptedUndo(file, journal, &r);
    } else {
      Finisher(file, journal, &r).Run();
    }
  }
  file.UnlockAllIfLocked();
  return r;
}
