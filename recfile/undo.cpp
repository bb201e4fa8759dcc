/*
 * Puts the records of the last removal back into the data file, in place, working from the file's
 * end down to the first removed place. UndoLastRemoval picks the log entry, checks the file
 * against it and writes a journal header; Insertion then moves the records window by window,
 * taking survivors from the data file and removed records from the log. A window is journaled and
 * flushed before the file is touched, and the file is flushed before the next window is journaled.
 * FinishInterruptedUndo relies on that order to take up the work from the last whole journal slot.
 */
#include "recfile/undo.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/platform.h"
#include "recfile/checks.h"
#include "recfile/journal.h"
#include "recfile/page_buffer.h"
#include "recfile/pass.h"
#include "recfile/port.h"
#include "recfile/read_ahead.h"
#include "recfile/recfile.h"
#include "recfile/removal.h"
#include "recfile/words.h"

using platform::CurrentVfs;

namespace {

constexpr uint32_t kUndoVersion = 1;
constexpr size_t kPage = kJournalPage;
constexpr int32_t kPiece = 1 << 20;
// Eight fields of 4 bytes, tag and filler included, and seven of 8 bytes: 32 + 56. It must change
// together with EncodeHeader.
constexpr size_t kHeaderFixed = 88;  // before the runs
constexpr size_t kSlotRecord = 48;
constexpr int64_t kQuietMoves = 4;

size_t Paged(size_t n) { return (n + kPage - 1) / kPage * kPage; }

struct UndoHeader {
  int32_t record_size = 0;
  // Kept in the journal so that a resumed undo cuts the same windows even when the move settings
  // have changed since.
  int32_t window = 0;  // records
  int64_t length_now = 0;
  int64_t length_after = 0;
  int32_t count_now = 0;
  int32_t count_after = 0;
  uint64_t log_id = 0;
  int64_t log_at = 0;
  int64_t bytes_at = 0;
  int64_t bytes = 0;
  uint64_t bytes_check = 0;
  std::vector<RemovalRun> runs;
};

// Three runs give 88 + 24 + 8 = 120 bytes, which are then padded so that the first slot starts on
// a page of its own.
std::vector<uint8_t> EncodeHeader(const UndoHeader& h) {
  std::vector<uint8_t> out;
  ByteWriter w(out);
  w.Tag("RDI1");
  w.U32(kUndoVersion);
  w.I32(h.record_size);
  w.I32(h.window);
  w.I64(h.length_now);
  w.I64(h.length_after);
  w.I32(h.count_now);
  w.I32(h.count_after);
  w.U32(static_cast<uint32_t>(h.runs.size()));
  w.U32(0);
  w.U64(h.log_id);
  w.I64(h.log_at);
  w.I64(h.bytes_at);
  w.I64(h.bytes);
  w.U64(h.bytes_check);
  for (const RemovalRun& r : h.runs) {
    w.I32(r.first);
    w.I32(static_cast<int32_t>(r.count));
  }
  w.CheckFrom(0);
  w.PadFrom(0, kPage);
  return out;
}

// kOk, or the journal's kind of trouble; *taken: its bytes, padded.
enum class HeaderParse { kOk, kShort, kDamaged };
// Fills *h as it reads, so the header counts only when kOk comes back. kShort means that the bytes
// handed over end before the header does.
HeaderParse DecodeHeader(const uint8_t* bytes, size_t size, UndoHeader* h, size_t* taken) {
  if (size < kHeaderFixed) return HeaderParse::kShort;
  ByteReader r(bytes, size);
  if (!r.Tag("RDI1") || r.U32() != kUndoVersion) return HeaderParse::kDamaged;
  h->record_size = r.I32();
  h->window = r.I32();
  h->length_now = r.I64();
  h->length_after = r.I64();
  h->count_now = r.I32();
  h->count_after = r.I32();
  const uint32_t runs = r.U32();
  r.U32();
  h->log_id = r.U64();
  h->log_at = r.I64();
  h->bytes_at = r.I64();
  h->bytes = r.I64();
  h->bytes_check = r.U64();
  // Worked out in 64 bits, so a large run count cannot wrap and pass the size test. Past 4 GiB,
  // about 537 million runs, the count itself is taken as damage and not as a journal cut short.
  const uint64_t need = kHeaderFixed + 8ull * runs + 8;
  if (need > size) return need > (uint64_t{1} << 32) ? HeaderParse::kDamaged : HeaderParse::kShort;
  h->runs.clear();
  for (uint32_t i = 0; i < runs; ++i) {
    const int32_t first = r.I32();
    h->runs.push_back({first, r.I32()});
  }
  if (!r.CheckFrom(0)) return HeaderParse::kDamaged;
  *taken = Paged(r.at());
  // A matching check shows only that the bytes are as written. The values must also fit together,
  // since Insertion works out file offsets and buffer sizes from them.
  if (h->record_size < 1 || h->window < 1 || h->count_after < 1 || h->count_now < 0 ||
      h->count_now >= h->count_after || !RunsInOrder(h->runs) || h->bytes < 0 ||
      h->length_after != h->length_now + h->bytes ||
      h->runs.back().first + h->runs.back().count > h->count_after)
    return HeaderParse::kDamaged;
  return HeaderParse::kOk;
}

// Describes one window in the journal. When staged is set the window's bytes follow on the next
// page and check covers them; otherwise check is 0 and the bytes can be had again from their
// sources.
struct SlotRecord {
  bool staged = false;
  int64_t window = 0;
  int64_t lo = 0, hi = 0;  // bytes of the file
  uint64_t check = 0;
};

void StoreSlot(uint8_t* at, const SlotRecord& s) {
  std::vector<uint8_t> out;
  ByteWriter w(out);
  w.Tag("RIW1");
  w.U32(s.staged ? 1 : 0);
  w.I64(s.window);
  w.I64(s.lo);
  w.I64(s.hi);
  w.U64(s.check);
  w.CheckFrom(0);
  std::memcpy(at, out.data(), out.size());
}

// *s is partly filled even when this returns false, so it must not be used then. A window of no
// bytes is refused too.
bool LoadSlot(const uint8_t* at, SlotRecord* s) {
  ByteReader r(at, kSlotRecord);
  if (!r.Tag("RIW1")) return false;
  const uint32_t staged = r.U32();
  s->staged = staged == 1;
  s->window = r.I64();
  s->lo = r.I64();
  s->hi = r.I64();
  s->check = r.U64();
  return r.CheckFrom(0) && staged <= 1 && s->window >= 0 && s->lo >= 0 && s->hi > s->lo;
}

// The insertion's moves: the geometry of its windows, where each window's
// records come from, and the writes.
class Insertion {
 public:
  // The header is kept by reference and the files are borrowed: all must outlive the insertion,
  // and nothing here closes them.
  Insertion(RecordFile& file, const UndoHeader& h, platform::File* journal, platform::File* log)
      : file_(file), h_(h), journal_(journal), log_(log), removal_(h.runs, h.count_after) {
    size_ = h.record_size;
    first_ = removal_.first();
    // One record more than a window, because window 0 also carries the tail past the last whole
    // record.
    slot_bytes_ = static_cast<int64_t>(kPage + Paged(static_cast<size_t>(h.window + 1) * size_));
    header_bytes_ = static_cast<int64_t>(Paged(kHeaderFixed + 8 * h.runs.size() + 8));
  }

  // Two rooms, each a slot's page and a window's bytes: the next window is
  // read into one while the other is written.
  bool Allocate() {
    for (auto& room : slot_) {
      room = std::make_unique<PageBuffer>(static_cast<size_t>(slot_bytes_));
      if (!*room) return false;
    }
    return true;
  }
  // Windows are counted from the end of the file. With count_after 1000, first removed place 100
  // and windows of 400, (900 + 399) / 400 gives 3: places 600-999 are window 0, 200-599 window 1
  // and 100-199 window 2.
  int64_t Windows() const {
    return (int64_t{h_.count_after} - first_ + h_.window - 1) / h_.window;
  }
  // The records and bytes of the file window w writes.
  void Range(int64_t w, int64_t* lo, int64_t* hi, int64_t* lo_byte, int64_t* hi_byte) const {
    *hi = int64_t{h_.count_after} - w * h_.window;
    *lo = std::max<int64_t>(first_, *hi - h_.window);
    *lo_byte = *lo * size_;
    *hi_byte = w == 0 ? h_.length_after : *hi * size_;
  }
  // Neighbouring windows use different slots, so a write torn while window 5 is journaled leaves
  // window 4's slot whole.
  int64_t SlotAt(int64_t w) const { return header_bytes_ + (w % 2) * slot_bytes_; }
  uint8_t* Content(int room) { return slot_[room]->data() + kPage; }
  void SetProgress(Progress* p) { progress_ = p; }
  bool changed() const { return changed_; }

  // Reads window w's records into the slot's room: from the data file
  // where they stand before the insertion, from the log where they were
  // removed. *staged: one of them stands at a place the window writes.
  int Fill(int64_t w, int room, bool* staged) {
    int64_t lo, hi, lo_byte, hi_byte;
    Range(w, &lo, &hi, &lo_byte, &hi_byte);
    *staged = false;
    uint8_t* out = Content(room);
    // Goes up through the window in stretches that have a single source. With places 3 and 4
    // removed out of 10 and windows of 4, window 0 takes places 6-9 from where they stand now,
    // 4-7; window 1 takes 3 and 4 from the log, then place 5 from place 3.
    for (int64_t p = lo; p < hi;) {
      const auto place = static_cast<int32_t>(p);
      int64_t n = 0;
      if (removal_.IsRemoved(place)) {
        int64_t index = 0, run_end = 0;
        RemovedIndex(place, &index, &run_end);
        n = std::min(run_end, hi) - p;
        if (int code = FromLog(index * size_, out, n * size_)) return code;
      } else {
        const Removal::Stretch s = removal_.StretchAt(removal_.SurvivorAt(place));
        n = std::min<int64_t>(s.n, hi - p);
        const int64_t from = first_ + s.k;  // where it stands now
        // If the source reaches into the window, writing the window destroys it, and the journal
        // must hold the bytes. With 100 records removed below it, window 600-639 is read from
        // 500-539 and needs no staging; with 10 removed it is read from 590-629 and does.
        if (from + n > lo) *staged = true;
        if (int code = FromData(from * size_, out, n * size_)) return code;
      }
      out += n * size_;
      p += n;
    }
    // What lay past the last whole record.
    if (hi_byte > hi * size_) {
      // The log keeps this tail straight after the removed records; only window 0 can have one.
      const int64_t removed_records = removal_.removed();
      if (int code = FromLog(removed_records * size_, out, hi_byte - hi * size_)) return code;
    }
    return platform::kOk;
  }

  // Journals window w (its bytes in the room when staged), then writes it
  // to the file and flushes it.
  int Write(int64_t w, int room, bool staged) {
    int64_t lo, hi, lo_byte, hi_byte;
    Range(w, &lo, &hi, &lo_byte, &hi_byte);
    const auto bytes = static_cast<size_t>(hi_byte - lo_byte);
    SlotRecord s{staged, w, lo_byte, hi_byte, staged ? CheckOf(Content(room), bytes) : 0};
    uint8_t* page = slot_[room]->data();
    std::memset(page, 0, kPage);
    StoreSlot(page, s);
    if (int code = WriteAll(journal_, SlotAt(w), page, staged ? kPage + bytes : kPage))
      return code;
    // The slot must be on disk before the file is written: for a staged window that write
    // overwrites the only other copy of some of its records.
    if (int code = CurrentVfs().Sync(journal_)) return code;
    return WriteData(lo_byte, bytes, room);
  }

  // The room's bytes to the file at `at`, the file made as long as the
  // insertion leaves it first; flushed.
  int WriteData(int64_t at, size_t bytes, int room) {
    int64_t length = 0;
    if (int code = CurrentVfs().Length(file_.file, &length)) return code;
    // Set before the first change is tried, so that a failing Truncate or write also counts as a
    // change and the journal is kept.
    changed_ = true;
    file_.changed = true;
    // Truncate lengthens the file here, before window 0 goes in at the new end; a resumed undo may
    // find a length in between.
    if (length != h_.length_after)
      if (int code = CurrentVfs().Truncate(file_.file, h_.length_after)) return code;
    if (int code = WriteAll(file_.file, at, Content(room), bytes)) return code;
    // Flushed before Run journals the next window: once that slot is found whole, this window is
    // taken as written and is not repeated.
    if (int code = CurrentVfs().Sync(file_.file)) return code;
    if (progress_ != nullptr) progress_->Step(static_cast<int32_t>(bytes / static_cast<size_t>(size_)));
    return platform::kOk;
  }

  // Windows from w on: each window's records read beside the writes of
  // the one before (they lie below it, or in the log).
  int Run(int64_t w) {
    // Happens when a resumed undo has just repeated the final window.
    if (w >= Windows()) return platform::kOk;
    bool staged[2] = {false, false};
    if (int code = Fill(w, static_cast<int>(w % 2), &staged[w % 2])) return code;
    platform::Vfs& vfs = platform::CurrentVfs();
    for (; w < Windows(); ++w) {
      const auto room = static_cast<int>(w % 2);
      int next = platform::kOk;
      if (w + 1 < Windows())
        vfs.Beside(kMovesLane, [&, w] { next = Fill(w + 1, 1 - room, &staged[1 - room]); });
      const int code = Write(w, room, staged[room]);
      // Waited for before any return, since the read beside refers to next, staged and the other
      // room.
      vfs.AwaitBeside();
      if (code != platform::kOk) return code;
      if (next != platform::kOk) return next;
    }
    return platform::kOk;
  }

  // The slot of window w as the journal holds it, its bytes read into the
  // room when it has them; false when it is not whole.
  bool ReadSlot(int64_t slot, SlotRecord* s, int room) {
    const int64_t at = header_bytes_ + slot * slot_bytes_;
    if (ReadAll(journal_, at, slot_[room]->data(), static_cast<int32_t>(kPage)) != platform::kOk)
      return false;
    if (!LoadSlot(slot_[room]->data(), s) || s->window % 2 != slot || s->window >= Windows()) return false;
    int64_t lo, hi, lo_byte, hi_byte;
    Range(s->window, &lo, &hi, &lo_byte, &hi_byte);
    // The range is worked out again from the header, so the length read into the room below never
    // rests on the slot alone.
    if (s->lo != lo_byte || s->hi != hi_byte) return false;
    if (!s->staged) return true;
    const auto bytes = static_cast<int32_t>(hi_byte - lo_byte);
    // Catches a slot whose page reached the disk but whose bytes did not, since both go out in one
    // write.
    return ReadAll(journal_, at + static_cast<int64_t>(kPage), Content(room), bytes) ==
               platform::kOk &&
           CheckOf(Content(room), static_cast<size_t>(bytes)) == s->check;
  }

 private:
  // The index among the removed records of the one at removed place p,
  // and the end of its run.
  void RemovedIndex(int32_t p, int64_t* index, int64_t* run_end) const {
    // With runs of 2 at place 3 and 1 at place 8, place 8 lies past the first run, so before is 2,
    // its index is 2 and its run ends at 9.
    int64_t before = 0;
    for (const RemovalRun& r : removal_.runs()) {
      if (p < r.first + r.count) {
        *index = before + (p - r.first);
        *run_end = r.first + r.count;
        return;
      }
      before += r.count;
    }
    *index = before;
    *run_end = p + 1;
  }
  int FromLog(int64_t offset, uint8_t* out, int64_t bytes) {
    // The offset counts from the start of this removal's bytes; past them the log holds nothing
    // that belongs to these records.
    if (offset < 0 || offset + bytes > h_.bytes) return platform::kErrReadFault;
    for (int64_t done = 0; done < bytes;) {
      const auto n = static_cast<int32_t>(std::min<int64_t>(bytes - done, kPiece));
      if (int code = ReadAll(log_, h_.bytes_at + offset + done, out + done, n)) return code;
      done += n;
    }
    return platform::kOk;
  }
  int FromData(int64_t offset, uint8_t* out, int64_t bytes) {
    for (int64_t done = 0; done < bytes;) {
      const auto n = static_cast<int32_t>(std::min<int64_t>(bytes - done, kPiece));
      if (int code = ReadAll(file_.file, offset + done, out + done, n)) return code;
      done += n;
    }
    return platform::kOk;
  }

  RecordFile& file_;
  const UndoHeader& h_;
  platform::File* journal_;
  platform::File* log_;
  Removal removal_;
  int32_t size_ = 1;
  int32_t first_ = 0;
  int64_t slot_bytes_ = 0;
  int64_t header_bytes_ = 0;
  std::unique_ptr<PageBuffer> slot_[2];
  Progress* progress_ = nullptr;
  bool changed_ = false;
};

// The check of the removed bytes as the log holds them.
int CheckRemovedBytes(platform::File* log, const LogEntry& e, uint64_t* check) {
  // Reads the log in pieces, so a large removal needs no buffer of its size. *check is set on a
  // failed read as well, so the returned code must be looked at first.
  CheckStream s;
  const int code = ReadInOrder(log, e.bytes_at, e.bytes, kPiece,
                               [&](const uint8_t* data, int32_t size, int64_t) {
                                 s.Add(data, static_cast<size_t>(size));
                                 return platform::kOk;
                               });
  *check = s.Value();
  return code;
}

std::unique_ptr<Progress> OpenBar(const UndoHeader& h, std::string_view title) {
  EnginePort& port = CurrentPort();
  // As many steps as a whole run of WriteData reports: with 10 records afterwards and first
  // removed place 3, that is 7.
  const int64_t steps = int64_t{h.count_after} - (h.runs.empty() ? 0 : h.runs.front().first);
  if (!port.Watched() || steps <= kQuietMoves) return nullptr;
  return port.OpenProgress(ShortStr(), ShortStr(title),
                           static_cast<int32_t>(std::min<int64_t>(steps, INT32_MAX)));
}

}  // namespace

bool IsUndoJournal(const uint8_t* bytes, size_t size) {
  return size >= 4 && std::memcmp(bytes, "RDI1", 4) == 0;
}

// Does its checks before the journal exists, so that a refusal leaves the data file and its
// directory as they were. Once the lock is held, every return goes through unlock.
UndoResult UndoLastRemoval(RecordFile& file, std::string command) {
  UndoResult r;
  std::vector<LogEntry> entries;
  bool damaged = false;
  if (int code = ReadLog(file.LogName(), &entries, &damaged)) {
    r.kind = UndoResult::kNoLog;
    r.code = code;
    return r;
  }
  const LogEntry* last = nullptr;
  // A later entry replaces an earlier one. With three finished removals still in force, last is
  // the third and left is 2, so repeated undos go backwards through the removals.
  for (const LogEntry& e : entries) {
    if (!e.done || e.undone) continue;
    if (last != nullptr) ++r.left;
    last = &e;
  }
  if (last == nullptr) {
    r.kind = entries.empty() ? UndoResult::kNoLog : UndoResult::kNothing;
    return r;
  }
  r.entry = *last;
  if (last->record_size != file.recordSize || last->runs.empty()) {
    r.kind = UndoResult::kOtherRecords;
    return r;
  }
  RemovalOutcome outcome;
  if (!file.LockFileAtName(&outcome)) {
    r.kind = outcome.refusal == RemovalOutcome::Refusal::kNone ? UndoResult::kBusy
                                                               : UndoResult::kRefused;
    r.refusal = outcome.refusal;
    return r;
  }
  // Returns a copy of r, so fields such as refusal or length_differs must be set before the call.
  const auto unlock = [&](UndoResult::Kind kind, int code = 0) {
    file.UnlockAllIfLocked();
    r.kind = kind;
    r.code = code;
    return r;
  };
  int64_t links = 1;
  if (CurrentVfs().Links(file.file, &links) == platform::kOk && links > 1) {
    r.refusal = RemovalOutcome::Refusal::kSeveralNames;
    return unlock(UndoResult::kRefused);
  }
  // The file exactly as the removal left it.
  FileStamp now;
  int64_t length = 0;
  if (int code = CurrentVfs().Length(file.file, &length)) return unlock(UndoResult::kStopped, code);
  if (length != last->stamp.length) {
    r.length_differs = true;
    return unlock(UndoResult::kChanged);
  }
  // The runs are places in the file as the removal left it; after any other change they would put
  // records back in the wrong places.
  if (int code = StampOf(file.file, last->stamp.split, &now)) return unlock(UndoResult::kStopped, code);
  if (!(now == last->stamp)) return unlock(UndoResult::kChanged);

  RemovalLog log;
  if (int code = log.Open(file.LogName(), file.file)) return unlock(UndoResult::kNoLog, code);
  uint64_t check = 0;
  if (int code = CheckRemovedBytes(log.Handle(), *last, &check)) return unlock(UndoResult::kNoLog, code);
  // Tested before anything is written, as the log is the only source of the removed records.
  if (check != last->bytes_check) return unlock(UndoResult::kLogDamaged);

  UndoHeader h;
  // With MoveBufferSize 1 MiB, 8 blocks and records of 1024 bytes a window is 8192 records, or 8
  // MiB; a record larger than the whole product still gives a window of 1.
  h.record_size = file.recordSize;
  // A window of a removal's moves: the data file is flushed after each,
  // and the journal holds at most two of them.
  h.window = static_cast<int32_t>(std::max<int64_t>(
      int64_t{MoveBufferSize} * std::max(MoveWindowBlocks, 1) / file.recordSize, 1));
  h.length_now = length;
  h.length_after = last->length_before;
  h.count_now = static_cast<int32_t>(length / file.recordSize);
  h.count_after = last->count;
  h.log_id = last->id;
  h.log_at = last->at;
  h.bytes_at = last->bytes_at;
  h.bytes = last->bytes;
  h.bytes_check = last->bytes_check;
  h.runs = last->runs;
  if (h.length_after != h.length_now + h.bytes) return unlock(UndoResult::kLogDamaged);

  platform::File* journal = nullptr;
  if (int code = CurrentVfs().CreateNew(file.JournalName(), &journal))
    return unlock(UndoResult::kNoJournal, code);
  const auto drop_journal = [&] {
    CurrentVfs().Close(journal);
    CurrentVfs().Remove(file.JournalName());
  };
  const std::vector<uint8_t> header = EncodeHeader(h);
  int code = WriteAll(journal, 0, header.data(), header.size());
  // The header must be on disk before any window is, or an undo that breaks off could not be taken
  // up again.
  if (code == platform::kOk) code = CurrentVfs().Sync(journal);
  Insertion ins(file, h, journal, log.Handle());
  if (code == platform::kOk && !ins.Allocate()) code = platform::kErrNotEnoughMemory;
  if (code != platform::kOk) {
    drop_journal();
    return unlock(UndoResult::kNoJournal, code);
  }
  {
    std::unique_ptr<Progress> bar = OpenBar(h, words::kUndoingMessage);
    ins.SetProgress(bar.get());
    const platform::InterruptHold hold;
    code = ins.Run(0);
  }
  if (code != platform::kOk) {
    // Nothing written to the file: nothing to finish.
    if (!ins.changed()) {
      drop_journal();
      return unlock(UndoResult::kStopped, code);
    }
    // The journal stays on disk: the file may be partly rewritten, and FinishInterruptedUndo needs
    // it.
    CurrentVfs().Close(journal);
    r.resumable = true;
    return unlock(UndoResult::kStopped, code);
  }
  // The records are back by now, so a failure to mark the log is reported beside kDone and does
  // not replace it.
  if (int logged = log.WriteUndone(last->id, WhoNow(std::move(command)))) {
    r.log_unfinished = true;
    r.log_code = logged;
  }
  // Only after the log is marked: a crash between the two leaves a journal whose finishing finds
  // the entry already undone.
  drop_journal();
  return unlock(UndoResult::kDone);
}

// Takes over the journal handle and closes it on every path. The journal is removed only when the
// undo is complete or had written nothing, so after kStopped it can be tried again.
void FinishInterruptedUndo(RecordFile& file, platform::File* journal, InterruptedPass* r) {
  r->undo = true;
  r->request.form = RemovalRequest::kUndo;
  const auto unreadable = [&](InterruptedPass::Why why, int code = 0) {
    CurrentVfs().Close(journal);
    r->kind = InterruptedPass::kUnreadable;
    r->why = why;
    r->code = code;
  };
  int64_t journal_length = 0;
  if (int code = CurrentVfs().Length(journal, &journal_length))
    return unreadable(InterruptedPass::kCannotRead, code);
  std::vector<uint8_t> head(static_cast<size_t>(std::min<int64_t>(journal_length, int64_t{16} << 20)));
  if (int code = ReadAll(journal, 0, head.data(), static_cast<int32_t>(head.size())))
    return unreadable(InterruptedPass::kCannotRead, code);
  UndoHeader h;
  size_t taken = 0;
  const HeaderParse parsed = DecodeHeader(head.data(), head.size(), &h, &taken);
  if (parsed != HeaderParse::kOk)
    return unreadable(parsed == HeaderParse::kShort ? InterruptedPass::kEmpty : InterruptedPass::kDamaged);
  r->removed = h.runs;
  int64_t length = 0;
  if (int code = CurrentVfs().Length(file.file, &length)) {
    CurrentVfs().Close(journal);
    r->kind = InterruptedPass::kStopped;
    r->code = code;
    return;
  }
  // The file grows as the first window is written: a crash may leave any
  // length on the way.
  if (h.record_size != file.recordSize || length < h.length_now || length > h.length_after) {
    CurrentVfs().Close(journal);
    r->kind = InterruptedPass::kRefused;
    return;
  }
  // The log the removed records come back from: the removal's item as
  // the journal has it.
  RemovalLog log;
  std::vector<LogEntry> entries;
  bool damaged = false;
  bool found = false, told = false;
  if (ReadLog(file.LogName(), &entries, &damaged) == platform::kOk) {
    for (const LogEntry& e : entries) {
      // All five fields must agree, so that a matching id alone cannot lead to another entry's
      // bytes.
      if (e.id != h.log_id || e.at != h.log_at || e.bytes_at != h.bytes_at ||
          e.bytes != h.bytes || e.bytes_check != h.bytes_check)
        continue;
      found = true;
      told = e.undone;
    }
  }
  // If the entry is gone the log stays unopened. The undo can then be finished only when the best
  // slot is staged and is the final window, as its bytes are in the journal and nothing more is
  // read from the log.
  int code = found ? log.Open(file.LogName(), file.file) : platform::kOk;
  Insertion ins(file, h, journal, log.Handle());
  if (code == platform::kOk && !ins.Allocate()) code = platform::kErrNotEnoughMemory;
  if (code != platform::kOk) {
    CurrentVfs().Close(journal);
    r->kind = InterruptedPass::kStopped;
    r->code = code;
    return;
  }
  // The last window journaled whole.
  SlotRecord best, s;
  int64_t best_slot = -1;
  // The higher window wins. With slots for 4 and 5 whole, window 4 was flushed before 5 was
  // journaled, so only 5 is repeated; if the slot for 5 is torn, that window never reached the
  // file, and 4 is repeated.
  for (int64_t slot = 0; slot < 2; ++slot)
    if (ins.ReadSlot(slot, &s, 0) && (best_slot < 0 || s.window > best.window)) {
      best = s;
      best_slot = slot;
    }
  const auto drop_journal = [&] {
    CurrentVfs().Close(journal);
    CurrentVfs().Remove(file.JournalName());
  };
  if (best_slot < 0) {
    // No window journaled: nothing was written.
    if (length != h.length_now) {
      CurrentVfs().Close(journal);
      r->kind = InterruptedPass::kRefused;
      return;
    }
    drop_journal();
    r->kind = InterruptedPass::kAsBefore;
    return;
  }
  // Without the removal's item in the log the records still there cannot
  // come back: nothing more is done.
  if (!found && (!best.staged || best.window + 1 < ins.Windows())) {
    CurrentVfs().Close(journal);
    r->kind = InterruptedPass::kRefused;
    return;
  }
  std::unique_ptr<Progress> bar;
  {
    const platform::InterruptHold hold;
    // The last window again: from the journal's bytes, or from where its
    // records stand (below it, or in the log: nothing has written there).
    bool staged = false;
    if (best.staged) {
      // Read again, because the search above used room 0 for both slots and may have left the
      // other one's bytes there.
      if (!ins.ReadSlot(best_slot, &s, 0)) code = platform::kErrReadFault;
    } else {
      code = ins.Fill(best.window, 0, &staged);
    }
    bar = OpenBar(h, words::kFinishingUndoMessage);
    ins.SetProgress(bar.get());
    // WriteData and not Write: the slot already describes this window, and writing it anew would
    // put its whole copy at risk.
    if (code == platform::kOk)
      code = ins.WriteData(best.lo, static_cast<size_t>(best.hi - best.lo), 0);
    if (code == platform::kOk) code = ins.Run(best.window + 1);
  }
  bar.reset();
  if (code != platform::kOk) {
    CurrentVfs().Close(journal);
    r->kind = InterruptedPass::kStopped;
    r->code = code;
    return;
  }
  // The log says it was put back, unless it says so already.
  if (found && !told) {
    if (int logged = log.WriteUndone(h.log_id, WhoNow(std::string()))) {
      r->log_unfinished = true;
      r->log_code = logged;
    }
  }
  drop_journal();
  r->kind = InterruptedPass::kCompleted;
}
