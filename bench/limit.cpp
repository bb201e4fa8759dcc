// limit FILE Nr1 Nr2 ...  |  limit FILE -T Nr  |  limit FILE -Z NrOd NrDo
//        [--gap=RECORDS] [--plain] [--counts]
//
// The moves of a removal at the limit of what a removal needs, for the
// benchmarks to hold recdrop against: the same command line forms as
// recdrop's (numbers from 1, decimal or $hexadecimal, in ascending order;
// numbers past the end of the file are passed over) and the same file
// afterwards, with nothing beyond the moves themselves:
//   - the file opened once, a lock on the whole of it, its length read
//     once;
//   - the survivors after the first removed record read in pieces of up
//     to 1 MiB of the file, each piece taking removed runs shorter than
//     RECORDS records (64 by default) along with it, dropped in memory; a
//     longer removed run ends a piece, and the next starts past it;
//   - written in blocks aligned on 1 MiB of the file at their new place:
//     the first from the first removed record up to the next boundary,
//     then 1 MiB each, the last what is left;
//   - one read and one write in flight at a time (the next piece is read
//     while a block is written; every byte read lies beyond every byte
//     written before or meanwhile, since no record moves up), or, with
//     --plain, one request at a time in a plain loop;
//   - the moves flushed, the file cut, the cut flushed (a cut alone: cut
//     and flushed); no journal, nothing else read or asked.
// With --counts it tells on standard error how many reads and writes it
// made. Exit code 0, 1 for a command line it does not take, 2 when the
// file could not be opened, locked or moved.
//
// It reaches the file through recdrop's own host layer (pread/pwrite and
// an open-file-description lock on Linux, ReadFile/WriteFile and LockFileEx
// on Windows), so that a figure against it shows what recdrop adds above
// that layer.
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/host.h"
#include "platform/platform.h"

namespace {

constexpr int64_t kRecord = 1024;
constexpr int64_t kBlock = 1 << 20;  // the most one request moves
constexpr uint32_t kWholeFile = 2147483647;
constexpr size_t kPage = 4096;

// Buffers of whole pages, from the start of one: a request from a buffer
// that is not (a share without a cache takes the pages themselves) would
// cost a page more, and a 1 MiB request might go as two.
class PageBuffer {
 public:
  explicit PageBuffer(size_t bytes)
      : room_(new uint8_t[bytes + kPage]),
        data_(room_.get() + (kPage - reinterpret_cast<uintptr_t>(room_.get()) % kPage) % kPage) {}
  uint8_t* data() { return data_; }

 private:
  std::unique_ptr<uint8_t[]> room_;
  uint8_t* data_;
};

struct Args {
  std::string file;
  std::vector<int64_t> numbers;  // from 1, ascending
  int64_t tail_from = 0;         // -T: from this number on
  int64_t range_from = 0, range_to = 0;
  int64_t gap = 64;
  bool plain = false;
  bool counts = false;
};

bool Number(const char* text, int64_t* out) {
  int base = 10;
  if (*text == '$') {
    base = 16;
    ++text;
  }
  char* end = nullptr;
  const long long n = std::strtoll(text, &end, base);
  if (end == text || *end != '\0' || n < 1) return false;
  *out = n;
  return true;
}

bool Parse(int argc, char** argv, Args* a) {
  std::vector<const char*> rest;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--gap=", 0) == 0) {
      if (!Number(argv[i] + 6, &a->gap)) return false;
    } else if (arg == "--plain") {
      a->plain = true;
    } else if (arg == "--counts") {
      a->counts = true;
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (rest.size() < 2) return false;
  a->file = rest[0];
  const std::string form = rest[1];
  if (form == "-T" || form == "-t") {
    return rest.size() == 3 && Number(rest[2], &a->tail_from);
  }
  if (form == "-Z" || form == "-z") {
    return rest.size() == 4 && Number(rest[2], &a->range_from) &&
           Number(rest[3], &a->range_to) && a->range_from <= a->range_to;
  }
  for (size_t i = 1; i < rest.size(); ++i) {
    int64_t n = 0;
    if (!Number(rest[i], &n)) return false;
    if (!a->numbers.empty() && n <= a->numbers.back()) return false;
    a->numbers.push_back(n);
  }
  return true;
}

// A run of removed records, 0-based, [first, end).
struct Run {
  int64_t first, end;
};

std::vector<Run> RemovedRuns(const Args& a, int64_t count) {
  std::vector<Run> runs;
  if (a.tail_from > 0) {
    if (a.tail_from - 1 < count) runs.push_back({a.tail_from - 1, count});
  } else if (a.range_from > 0) {
    const int64_t end = std::min(a.range_to, count);
    if (a.range_from - 1 < end) runs.push_back({a.range_from - 1, end});
  } else {
    for (int64_t n : a.numbers) {
      if (n > count) break;
      if (!runs.empty() && runs.back().end == n - 1)
        ++runs.back().end;
      else
        runs.push_back({n - 1, n});
    }
  }
  return runs;
}

// A read of the source: bytes [offset, offset + length) of the file, of
// which the survivors' parts are kept.
struct Piece {
  int64_t offset = 0, length = 0;
  std::vector<std::pair<int64_t, int64_t>> keep;  // offset in the piece, length
};

// The pieces in the order they are read: survivors after the first
// removed record, with the removed runs shorter than `gap` records inside
// a piece.
std::vector<Piece> Pieces(const std::vector<Run>& runs, int64_t count, int64_t gap) {
  std::vector<Piece> pieces;
  // The survivors' spans, in bytes.
  std::vector<std::pair<int64_t, int64_t>> spans;
  for (size_t i = 0; i < runs.size(); ++i) {
    const int64_t from = runs[i].end;
    const int64_t to = i + 1 < runs.size() ? runs[i + 1].first : count;
    if (from < to) spans.push_back({from * kRecord, to * kRecord});
  }
  Piece piece;
  auto close_piece = [&] {
    if (piece.length > 0) pieces.push_back(piece);
    piece = Piece{};
  };
  for (auto [from, to] : spans) {
    while (from < to) {
      const int64_t piece_end = piece.offset + piece.length;
      const bool joins = piece.length > 0 && from - piece_end < gap * kRecord &&
                         from + kRecord - piece.offset <= kBlock;
      if (!joins) {
        close_piece();
        piece.offset = from;
      }
      const int64_t room = piece.offset + kBlock - from;
      const int64_t take = std::min(to - from, room);
      piece.keep.push_back({from - piece.offset, take});
      piece.length = from + take - piece.offset;
      from += take;
      if (piece.length == kBlock) close_piece();
    }
  }
  close_piece();
  return pieces;
}

class Mover {
 public:
  Mover(platform::Vfs& vfs, platform::File* f, int64_t dst) : vfs_(vfs), f_(f), dst_(dst) {}

  bool Run(const std::vector<Piece>& pieces, bool plain) {
    if (plain) {
      PageBuffer buf(static_cast<size_t>(kBlock));
      for (const Piece& p : pieces) {
        if (!ReadPiece(p, buf.data()) || !Take(p, buf.data())) return false;
      }
      return Flush(true);
    }
    // The next piece is read beside the writes, into the slot the one
    // before it has left.
    PageBuffer room(static_cast<size_t>(2 * kBlock));
    uint8_t* slots[2] = {room.data(), room.data() + kBlock};
    std::mutex m;
    std::condition_variable cv;
    size_t read = 0, taken = 0;  // pieces read, pieces taken from their slot
    bool failed = false;
    std::thread reader([&] {
      for (size_t i = 0; i < pieces.size(); ++i) {
        {
          std::unique_lock<std::mutex> lock(m);
          cv.wait(lock, [&] { return i < taken + 2 || failed; });
          if (failed) return;
        }
        const bool ok = ReadPiece(pieces[i], slots[i % 2]);
        std::lock_guard<std::mutex> lock(m);
        if (!ok) failed = true;
        ++read;
        cv.notify_all();
        if (!ok) return;
      }
    });
    bool ok = true;
    for (size_t i = 0; i < pieces.size() && ok; ++i) {
      {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return read > i || failed; });
        if (failed) {
          ok = false;
          break;
        }
      }
      Stage(pieces[i], slots[i % 2]);
      {
        std::lock_guard<std::mutex> lock(m);
        ++taken;
        cv.notify_all();
      }
      ok = Flush(false);
    }
    if (!ok) {
      std::lock_guard<std::mutex> lock(m);
      failed = true;
      cv.notify_all();
    }
    reader.join();
    return ok && !failed && Flush(true);
  }

  int64_t reads() const { return reads_; }
  int64_t writes() const { return writes_; }

 private:
  bool ReadPiece(const Piece& p, uint8_t* into) {
    int32_t done = 0;
    ++reads_;
    return vfs_.Read(f_, p.offset, into, static_cast<int32_t>(p.length), &done) ==
               platform::kOk &&
           done == p.length;
  }

  void Stage(const Piece& p, const uint8_t* from) {
    for (auto [at, length] : p.keep) {
      std::memcpy(staged_.data() + staged_length_, from + at, static_cast<size_t>(length));
      staged_length_ += length;
    }
  }

  bool Take(const Piece& p, const uint8_t* from) {
    Stage(p, from);
    return Flush(false);
  }

  // Writes the whole blocks staged (and, at the end, what is left), each
  // from the start of the staging buffer; the first block reaches up to
  // the next 1 MiB of the file.
  bool Flush(bool last) {
    for (;;) {
      const int64_t block = kBlock - dst_ % kBlock;
      if (staged_length_ == 0 || (staged_length_ < block && !last)) return true;
      const int64_t length = std::min(block, staged_length_);
      int32_t done = 0;
      ++writes_;
      if (vfs_.Write(f_, dst_, staged_.data(), static_cast<int32_t>(length), &done) !=
              platform::kOk ||
          done != length)
        return false;
      dst_ += length;
      staged_length_ -= length;
      std::memmove(staged_.data(), staged_.data() + length, static_cast<size_t>(staged_length_));
    }
  }

  platform::Vfs& vfs_;
  platform::File* f_;
  int64_t dst_;
  // What was read and waits to be written: less than a block, and a piece.
  PageBuffer staged_{static_cast<size_t>(2 * kBlock)};
  int64_t staged_length_ = 0;
  int64_t reads_ = 0, writes_ = 0;
};

int Fail(const char* what, platform::File* f) {
  std::fprintf(stderr, "limit: %s failed\n", what);
  if (f != nullptr) platform::HostVfs().Close(f);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Args a;
  if (!Parse(argc, argv, &a)) {
    std::fprintf(stderr,
                 "usage: limit FILE Nr1 Nr2 ... | FILE -T Nr | FILE -Z NrOd NrDo"
                 " [--gap=RECORDS] [--plain] [--counts]\n");
    return 1;
  }
  platform::Vfs& vfs = platform::HostVfs();
  platform::File* f = nullptr;
  if (vfs.Open(a.file, platform::kAccessReadWrite, platform::kShareValueDenyNone, &f) !=
      platform::kOk)
    return Fail("open", nullptr);
  if (vfs.Lock(f, 0, kWholeFile, true) != platform::kOk) return Fail("lock", f);
  int64_t length = 0;
  if (vfs.Length(f, &length) != platform::kOk) return Fail("length", f);
  const int64_t count = length / kRecord;
  const std::vector<Run> runs = RemovedRuns(a, count);
  int64_t reads = 0, writes = 0;
  if (!runs.empty()) {
    int64_t removed = 0;
    for (const Run& r : runs) removed += r.end - r.first;
    const std::vector<Piece> pieces = Pieces(runs, count, a.gap);
    if (!pieces.empty()) {
      Mover mover(vfs, f, runs.front().first * kRecord);
      const bool moved = mover.Run(pieces, a.plain);
      reads = mover.reads();
      writes = mover.writes();
      if (!moved) return Fail("a move", f);
      if (vfs.Sync(f) != platform::kOk) return Fail("the flush of the moves", f);
    }
    // What lies past the last whole record goes with the cut, as in a
    // removal.
    if (vfs.Truncate(f, (count - removed) * kRecord) != platform::kOk) return Fail("the cut", f);
    if (vfs.Sync(f) != platform::kOk) return Fail("the flush of the cut", f);
  }
  vfs.Lock(f, 0, kWholeFile, false);
  vfs.Close(f);
  if (a.counts)
    std::fprintf(stderr, "limit: %lld reads, %lld writes\n", static_cast<long long>(reads),
                 static_cast<long long>(writes));
  return 0;
}
