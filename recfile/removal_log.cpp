#include "recfile/removal_log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/cp852.h"
#include "platform/platform.h"
#include "recfile/checks.h"
#include "recfile/page_buffer.h"
#include "recfile/read_ahead.h"

using platform::CurrentVfs;

namespace {

constexpr uint32_t kLogVersion = 1;
// A head is small: texts of a few hundred bytes and the numbers asked. A
// longer one is no item of this log.
constexpr uint32_t kHeadAtMost = 16u << 20;
constexpr size_t kTextAtMost = 1u << 16;
// The removed bytes are read from the data file and written to the log in
// pieces of this size.
constexpr int32_t kPiece = 1 << 20;

int64_t Round8(int64_t n) { return (n + 7) / 8 * 8; }

// The start of an item's head: kind, version, and the two sizes to be
// patched in once they are known.
void BeginItem(ByteWriter& w, std::string_view kind) {
  w.Tag(kind);
  w.U32(kLogVersion);
  w.U64(0);  // S
  w.U32(0);  // H
  w.U32(0);
}

void PatchU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
void PatchU64(std::vector<uint8_t>& out, size_t at, uint64_t v) {
  PatchU32(out, at, static_cast<uint32_t>(v));
  PatchU32(out, at + 4, static_cast<uint32_t>(v >> 32));
}

// Ends the head: zeros to a multiple of 8, the sizes, the check. `tail`:
// the bytes that follow the head, its end included.
void EndHead(std::vector<uint8_t>& out, int64_t tail) {
  ByteWriter w(out);
  w.PadFrom(0, 8);
  const size_t head = out.size() + 8;
  PatchU32(out, 16, static_cast<uint32_t>(head));
  PatchU64(out, 8, static_cast<uint64_t>(static_cast<int64_t>(head) + tail));
  w.CheckFrom(0);
}

void Texts(ByteWriter& w, const LogWho& who) {
  w.Text(who.local_time);
  w.Text(who.user);
  w.Text(who.station);
  w.Text(who.command);
}

bool ReadTexts(ByteReader& r, LogWho* who) {
  who->local_time = r.Text(kTextAtMost);
  who->user = r.Text(kTextAtMost);
  who->station = r.Text(kTextAtMost);
  who->command = r.Text(kTextAtMost);
  return !r.failed();
}

// The log's bytes read in pieces, for the items one after another.
class Reader {
 public:
  Reader(platform::File* f, int64_t length) : f_(f), length_(length) {}
  // The n bytes at `at`, or nullptr past the end or for a failed read.
  const uint8_t* At(int64_t at, size_t n) {
    if (at < 0 || at + static_cast<int64_t>(n) > length_) return nullptr;
    if (at >= buf_at_ && at + static_cast<int64_t>(n) <= buf_at_ + static_cast<int64_t>(buf_.size()))
      return buf_.data() + (at - buf_at_);
    const int64_t want = std::min<int64_t>(std::max<int64_t>(static_cast<int64_t>(n), kPiece), length_ - at);
    buf_.resize(static_cast<size_t>(want));
    buf_at_ = at;
    code_ = ReadAll(f_, at, buf_.data(), static_cast<int32_t>(want));
    if (code_ != platform::kOk) {
      buf_.clear();
      return nullptr;
    }
    return buf_.data();
  }
  int code() const { return code_; }

 private:
  platform::File* f_;
  int64_t length_;
  std::vector<uint8_t> buf_;
  int64_t buf_at_ = 0;
  int code_ = platform::kOk;
};

uint32_t U32At(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint64_t U64At(const uint8_t* p) { return U32At(p) | uint64_t{U32At(p + 4)} << 32; }

bool ParseRemoval(ByteReader& r, LogEntry* e) {
  e->id = r.U64();
  e->who.utc_us = r.I64();
  if (!ReadTexts(r, &e->who)) return false;
  e->request.form = r.U32();
  const uint32_t n = r.U32();
  if (n > (1u << 24)) return false;
  e->request.numbers.clear();
  for (uint32_t i = 0; i < n && !r.failed(); ++i) e->request.numbers.push_back(r.I32());
  e->record_size = r.I32();
  e->count = r.I32();
  e->length_before = r.I64();
  e->length_after = r.I64();
  const uint32_t runs = r.U32();
  if (runs > (1u << 24)) return false;
  e->runs.clear();
  for (uint32_t i = 0; i < runs && !r.failed(); ++i) {
    const int32_t first = r.I32();
    e->runs.push_back({first, r.I32()});
  }
  e->bytes = r.I64();
  return !r.failed() && e->record_size > 0 && e->count >= 0 && e->length_after >= 0 &&
         e->length_before >= e->length_after && e->bytes >= 0 && RunsInOrder(e->runs) &&
         e->bytes == RemovedBytes(e->runs, e->record_size, e->count, e->length_before) &&
         e->length_after == e->length_before - e->bytes;
}

}  // namespace

std::string LogNameOf(std::string_view data_name) { return std::string(data_name) + ".rdl"; }

LogWho WhoNow(std::string command) {
  LogWho who;
  platform::Clock& clock = platform::CurrentClock();
  who.utc_us = clock.UtcMicros();
  const platform::LocalTime t = clock.Local();
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  who.local_time = text;
  who.user = platform::Utf8ToCp852(platform::CurrentEnvironment().UserName());
  who.station = platform::Utf8ToCp852(platform::CurrentEnvironment().StationName());
  who.command = std::move(command);
  return who;
}

int64_t RemovedBytes(const std::vector<RemovalRun>& runs, int32_t record_size, int32_t count,
                     int64_t length) {
  int64_t records = 0;
  for (const RemovalRun& r : runs) {
    if (r.first >= count) break;
    records += std::min<int64_t>(r.count, int64_t{count} - r.first);
  }
  if (records == 0) return 0;
  const int64_t whole = int64_t{count} * record_size;
  return records * record_size + std::max<int64_t>(length - whole, 0);
}

int ReadLog(std::string_view name, std::vector<LogEntry>* entries, bool* damaged,
            int64_t* log_length) {
  entries->clear();
  *damaged = false;
  platform::File* f = nullptr;
  platform::EntryKind kind = platform::EntryKind::kNone;
  if (int code = CurrentVfs().OpenRegular(name, platform::kAccessRead, &f, &kind)) return code;
  int64_t length = 0;
  if (int code = CurrentVfs().Length(f, &length)) {
    CurrentVfs().Close(f);
    return code;
  }
  if (log_length != nullptr) *log_length = length;
  Reader in(f, length);
  const auto find = [&](uint64_t id) -> LogEntry* {
    for (auto it = entries->rbegin(); it != entries->rend(); ++it)
      if (it->id == id) return &*it;
    return nullptr;
  };
  for (int64_t at = 0; at + 32 <= length;) {
    const uint8_t* p = in.At(at, 24);
    if (p == nullptr) break;
    const std::string kind(reinterpret_cast<const char*>(p), 4);
    const uint64_t size = U64At(p + 8);
    const uint32_t head = U32At(p + 16);
    bool whole = (kind == "RDLR" || kind == "RDLD" || kind == "RDLU") && U32At(p + 4) == kLogVersion &&
                 head >= 32 && head % 8 == 0 && head <= kHeadAtMost && size % 8 == 0 &&
                 size >= uint64_t{head} + 8 && size <= static_cast<uint64_t>(length - at);
    const uint8_t* h = whole ? in.At(at, head) : nullptr;
    whole = h != nullptr && CheckOf(h, head - 8) == U64At(h + head - 8);
    std::vector<uint8_t> copy;
    if (whole) copy.assign(h, h + head);
    const uint8_t* end = whole ? in.At(at + static_cast<int64_t>(size) - 8, 8) : nullptr;
    whole = end != nullptr && U64At(end) == size;
    if (whole) {
      ByteReader r(copy.data(), copy.size() - 8);
      r.SkipTo(24);
      if (kind == "RDLR") {
        LogEntry e;
        e.at = at;
        whole = ParseRemoval(r, &e);
        e.bytes_at = at + head;
        whole = whole && size == static_cast<uint64_t>(head + Round8(e.bytes) + 16);
        const uint8_t* c = whole ? in.At(e.bytes_at + Round8(e.bytes), 8) : nullptr;
        whole = c != nullptr;
        if (whole) {
          e.bytes_check = U64At(c);
          entries->push_back(std::move(e));
        }
      } else if (kind == "RDLD") {
        const uint64_t id = r.U64();
        const int64_t when = r.I64();
        FileStamp s;
        s.length = r.I64();
        s.split = r.I64();
        s.before = r.U64();
        s.from = r.U64();
        const uint32_t later = r.U32();
        if (LogEntry* e = r.failed() ? nullptr : find(id)) {
          e->done = true;
          e->done_utc_us = when;
          e->stamp = s;
          e->finished_later = later != 0;
        }
      } else {
        const uint64_t id = r.U64();
        LogWho who;
        who.utc_us = r.I64();
        if (ReadTexts(r, &who)) {
          if (LogEntry* e = find(id)) {
            e->undone = true;
            e->undo = std::move(who);
          }
        }
      }
    }
    if (!whole) {
      if (in.code() != platform::kOk) break;
      *damaged = true;
      at += 8;
      continue;
    }
    at += static_cast<int64_t>(size);
  }
  const int code = in.code();
  CurrentVfs().Close(f);
  return code;
}

int StampOf(platform::File* f, int64_t split, FileStamp* stamp) {
  int64_t length = 0;
  if (int code = CurrentVfs().Length(f, &length)) return code;
  stamp->length = length;
  stamp->split = split;
  CheckStream before, from;
  const int64_t start = std::min(StampBeforeStart(split), length);
  const int code = ReadInOrder(f, start, length - start, kPiece, [&](const uint8_t* data, int32_t size, int64_t at) {
    const int64_t head = std::clamp<int64_t>(split - start - at, 0, size);
    before.Add(data, static_cast<size_t>(head));
    from.Add(data + head, static_cast<size_t>(size - head));
    return platform::kOk;
  });
  if (code != platform::kOk) return code;
  stamp->before = before.Value();
  stamp->from = from.Value();
  return platform::kOk;
}

RemovalLog::~RemovalLog() { Close(); }

void RemovalLog::Close() {
  if (file_ != nullptr) CurrentVfs().Close(file_);
  file_ = nullptr;
}

int RemovalLog::Open(const std::string& name, platform::File* data) {
  Close();
  name_ = name;
  platform::EntryKind kind = platform::EntryKind::kNone;
  int code = CurrentVfs().OpenRegular(name, platform::kAccessReadWrite, &file_, &kind);
  if (code == platform::kErrFileNotFound) {
    code = CurrentVfs().CreateNew(name, &file_);
    if (code == platform::kOk) code = CurrentVfs().SameAccessAs(data, file_);
  }
  if (code != platform::kOk) {
    if (file_ != nullptr) CurrentVfs().Close(file_);
    file_ = nullptr;
    return code;
  }
  int64_t length = 0;
  if ((code = CurrentVfs().Length(file_, &length)) != platform::kOk) {
    Close();
    return code;
  }
  end_ = Round8(length);
  return platform::kOk;
}

int RemovalLog::Append(const std::vector<uint8_t>& bytes) {
  if (file_ == nullptr) return platform::kErrInvalidHandle;
  if (int code = WriteAll(file_, end_, bytes.data(), bytes.size())) return code;
  if (int code = CurrentVfs().Sync(file_)) return code;
  end_ += static_cast<int64_t>(bytes.size());
  return platform::kOk;
}

namespace {

// Bytes between two removed stretches read along rather than in a request
// of their own: a request costs a share's round trip, which brings far
// more bytes than these.
constexpr int64_t kReadAcross = 256 << 10;

// Adds the stretch [at, at + bytes) after the others, in pieces of at most
// kPiece bytes, joined to the last where it follows it.
void AddStretch(std::vector<ReadSpan>* stretches, int64_t at, int64_t bytes) {
  while (bytes > 0) {
    if (!stretches->empty()) {
      ReadSpan& last = stretches->back();
      if (last.at + last.size == at && last.size < kPiece) {
        const auto n = static_cast<int32_t>(std::min<int64_t>(bytes, kPiece - last.size));
        last.size += n;
        at += n;
        bytes -= n;
        continue;
      }
    }
    const auto n = static_cast<int32_t>(std::min<int64_t>(bytes, kPiece));
    stretches->push_back({at, n});
    at += n;
    bytes -= n;
  }
}

// The reads that fetch the stretches: each of at most kPiece bytes, from a
// stretch's start, taking the whole stretches after it along while the gap
// before each is at most kReadAcross and it ends within the read.
std::vector<ReadSpan> ReadsOf(const std::vector<ReadSpan>& stretches) {
  std::vector<ReadSpan> reads;
  for (const ReadSpan& st : stretches) {
    if (!reads.empty()) {
      ReadSpan& r = reads.back();
      if (st.at - (r.at + r.size) <= kReadAcross && st.at + st.size - r.at <= kPiece) {
        r.size = static_cast<int32_t>(st.at + st.size - r.at);
        continue;
      }
    }
    reads.push_back(st);
  }
  return reads;
}

// Where an entry's removed bytes lie in the data file, in order.
std::vector<ReadSpan> StretchesOf(const LogEntry& e) {
  std::vector<ReadSpan> stretches;
  const int64_t size = e.record_size;
  for (const RemovalRun& r : e.runs) {
    if (r.first >= e.count) break;
    const int64_t n = std::min<int64_t>(r.count, int64_t{e.count} - r.first);
    AddStretch(&stretches, r.first * size, n * size);
  }
  const int64_t whole = int64_t{e.count} * size;
  if (e.length_before > whole && RemovedBytes(e.runs, e.record_size, e.count, e.length_before) > 0)
    AddStretch(&stretches, whole, e.length_before - whole);
  return stretches;
}

}  // namespace

size_t LogReadsOf(const LogEntry& e) { return ReadsOf(StretchesOf(e)).size(); }

int RemovalLog::WriteRemoval(LogEntry* e, platform::File* data, bool beside) {
  if (file_ == nullptr) return platform::kErrInvalidHandle;
  e->at = end_;
  e->bytes = RemovedBytes(e->runs, e->record_size, e->count, e->length_before);
  std::vector<uint8_t> out;
  ByteWriter w(out);
  BeginItem(w, "RDLR");
  w.U64(e->id);
  w.I64(e->who.utc_us);
  Texts(w, e->who);
  w.U32(e->request.form);
  w.U32(static_cast<uint32_t>(e->request.numbers.size()));
  for (int32_t n : e->request.numbers) w.I32(n);
  w.I32(e->record_size);
  w.I32(e->count);
  w.I64(e->length_before);
  w.I64(e->length_after);
  w.U32(static_cast<uint32_t>(e->runs.size()));
  for (const RemovalRun& r : e->runs) {
    w.I32(r.first);
    w.I32(static_cast<int32_t>(r.count));
  }
  w.I64(e->bytes);
  // Removed bytes of more than a piece begin at a page of the log: their
  // writes then never need part of a page read first (a share's client
  // would ask the server for it).
  const bool long_bytes = e->bytes > kPiece;
  if (long_bytes) {
    const int64_t page = static_cast<int64_t>(kJournalPage);
    const int64_t head = Round8(static_cast<int64_t>(out.size())) + 8;
    out.resize(static_cast<size_t>((end_ + head + page - 1) / page * page - end_ - 8), 0);
  }
  EndHead(out, Round8(e->bytes) + 16);
  e->bytes_at = end_ + static_cast<int64_t>(out.size());

  // The removed bytes, read from the data file as they lie, go after the
  // head: in one write with it where they fit, else each piece as it is
  // read, the next reads on their way beside (when the lanes are free).
  CheckStream check;
  int64_t at = end_;
  if (long_bytes) {
    if (int code = WriteAll(file_, at, out.data(), out.size())) return code;
    at += static_cast<int64_t>(out.size());
    out.clear();
  }
  const auto put = [&](const uint8_t* bytes, int32_t n, int64_t) -> int {
    check.Add(bytes, static_cast<size_t>(n));
    if (!long_bytes) {
      out.insert(out.end(), bytes, bytes + n);
      return platform::kOk;
    }
    const int code = WriteAll(file_, at, bytes, static_cast<size_t>(n));
    at += n;
    return code;
  };
  // Where the removed bytes lie, in order; then the reads that fetch them,
  // each taking the stretches after its first along while the bytes
  // between are few: close removed records cost a request together, not
  // one each (on a share, a round trip each).
  const std::vector<ReadSpan> stretches = StretchesOf(*e);
  const std::vector<ReadSpan> reads = ReadsOf(stretches);
  // Hands the removed bytes in a read to `put`, stretch by stretch (a read
  // holds whole stretches).
  size_t next = 0;
  const auto hand = [&](const uint8_t* data, int32_t n, size_t i) -> int {
    const int64_t from = reads[i].at;
    for (; next < stretches.size() && stretches[next].at < from + n; ++next)
      if (int code = put(data + (stretches[next].at - from), stretches[next].size, 0)) return code;
    return platform::kOk;
  };
  if (beside) {
    if (int code = ReadSpansInOrder(data, reads, hand)) return code;
  } else {
    int32_t room = 0;
    for (const ReadSpan& r : reads) room = std::max(room, r.size);
    PageBuffer piece(static_cast<size_t>(std::max(room, 1)));
    if (!piece) return platform::kErrNotEnoughMemory;
    for (size_t i = 0; i < reads.size(); ++i) {
      if (int code = ReadAll(data, reads[i].at, piece.data(), reads[i].size)) return code;
      if (int code = hand(piece.data(), reads[i].size, i)) return code;
    }
  }
  e->bytes_check = check.Value();
  out.resize(out.size() + static_cast<size_t>(Round8(e->bytes) - e->bytes), 0);
  ByteWriter tail(out);
  tail.U64(e->bytes_check);
  tail.U64(static_cast<uint64_t>(at + static_cast<int64_t>(out.size()) + 8 - end_));
  if (int code = WriteAll(file_, at, out.data(), out.size())) return code;
  at += static_cast<int64_t>(out.size());
  if (int code = CurrentVfs().Sync(file_)) return code;
  end_ = at;
  return platform::kOk;
}

int RemovalLog::WriteDone(uint64_t id, const FileStamp& stamp, bool finished_later) {
  std::vector<uint8_t> out;
  ByteWriter w(out);
  BeginItem(w, "RDLD");
  w.U64(id);
  w.I64(platform::CurrentClock().UtcMicros());
  w.I64(stamp.length);
  w.I64(stamp.split);
  w.U64(stamp.before);
  w.U64(stamp.from);
  w.U32(finished_later ? 1 : 0);
  w.U32(0);
  EndHead(out, 8);
  w.U64(out.size() + 8);
  return Append(out);
}

int RemovalLog::WriteUndone(uint64_t id, const LogWho& who) {
  std::vector<uint8_t> out;
  ByteWriter w(out);
  BeginItem(w, "RDLU");
  w.U64(id);
  w.I64(who.utc_us);
  Texts(w, who);
  EndHead(out, 8);
  w.U64(out.size() + 8);
  return Append(out);
}

int ReadRemovedBytes(platform::File* log, const LogEntry& e, int64_t offset, void* out,
                     int32_t bytes) {
  if (offset < 0 || offset + bytes > e.bytes) return platform::kErrReadFault;
  return ReadAll(log, e.bytes_at + offset, out, bytes);
}
