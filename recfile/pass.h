// The move pass of a removal, as one object with a method per step: under
// the whole-file lock its caller holds, every survivor moves down to its
// new place, front to back, in blocks of the destination; the moved records
// are flushed to the disk, then the file is cut once and the cut flushed.
//
// Blocks: the destination is written in blocks of MoveBufferSize bytes
// aligned on such a boundary of the file (the first one up to the next
// boundary), one request each. A block is read in pieces that take short
// removed runs along (dropped in memory), so that the requests follow the
// bytes moved, not the number of removed records. Every source lies beyond
// every place written before it.
//
// Windows: blocks go in windows of MoveWindowBlocks. The journal of the
// pass (recfile/journal.h) is told of a window, written and flushed, before
// any block of the window is written; the data file is flushed beside the
// writes once a window is written, so that the journal can say how much of
// the pass is on the disk. The reads run beside the writes (the moves'
// lane), a few blocks ahead: the next window is read whole, and told, while
// the last blocks of this one are written.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "recfile/removal.h"

class PassJournal;
class Progress;
class RecordFile;
struct RemovalOutcome;

// The lanes of jobs beside a pass (platform::Vfs::Beside): the reads of
// the moves and what the journal makes of them in one, the journal's own
// requests (and the data file's flushes) in the next.
constexpr int kMovesLane = 0;
constexpr int kJournalLane = 1;

class MovePass {
 public:
  // The pass of `removal` on the open, locked file; survivors [0, done)
  // are at their new places already (a pass that goes on).
  MovePass(RecordFile& file, const Removal& removal, int64_t done);
  ~MovePass();
  MovePass(const MovePass&) = delete;
  MovePass& operator=(const MovePass&) = delete;

  // The journal the pass tells of its windows (nullptr: none). One that is
  // being made (beside) must be whole before the first block is written:
  // the pass waits for it, and a journal that fails stops the pass there.
  void SetJournal(PassJournal* journal) { journal_ = journal; }
  // Progress to step by the records moved instead of a window of its own.
  void SetProgress(Progress* progress) { progress_ = progress; }

  // The moves from `done` on, the flushes and the cut. The outcome says
  // how far it came; a pass that stops keeps its journal where the journal
  // can finish it, and removes it where nothing moved.
  void Run(RemovalOutcome* outcome);

 private:
  struct Piece {
    int32_t from;     // first position read
    int32_t records;  // records read, removed ones taken along among them
    int32_t at;       // where in the block's room they go, in records
  };
  struct Block {
    int64_t k0 = 0;  // survivors before it
    int32_t to = 0;  // the position it is written to
    int32_t n = 0;   // records
    uint8_t* data = nullptr;
    std::vector<Piece> pieces;
    int code = 0;  // of a read that failed
    bool read = false;
  };
  using Window = std::vector<Block>;
  class Buffer;
  class Known;

  // The next destination block and the pieces that fill it; false when
  // every survivor was planned.
  bool PlanBlock(Block* b);
  // Reads a block's pieces and puts its survivors together (here, or as a
  // job in the moves' lane); after a read that failed, none.
  void ReadBlock(Block& b);
  // Plans blocks into window w and reads them beside, as far as the free
  // room goes and up to a window.
  void ReadInto(Window& w);
  // The window's entries to the journal, in the moves' lane after its
  // reads; `w` keeps its place until the lane is awaited.
  void Tell(const Window& w);
  // Builds the window's entries (in the moves' lane).
  std::vector<uint8_t> Entries(const Window& w);
  // The check of what a place held before the pass, for an entry.
  bool OldCheck(int32_t place, const Window& w, uint64_t* check);
  // Writes the blocks of `cur`, reading the next window into the room they
  // leave; false when a write failed.
  bool WriteWindow(Window& cur, Window& next, Window& after, bool* told_next);
  // Drops the blocks of a window from its first failed read on.
  void KeepRead(Window& w);
  // The flushes and the cut after the last move.
  void Finish(RemovalOutcome* outcome);
  // What a pass stopped after `written_` survivors leaves.
  void Stopped(RemovalOutcome* outcome, bool changed);

  RecordFile& file_;
  const Removal& removal_;
  PassJournal* journal_ = nullptr;
  Progress* progress_ = nullptr;
  std::unique_ptr<Progress> own_progress_;
  std::unique_ptr<Buffer> buffer_;
  std::unique_ptr<Known> known_;
  int64_t done_;
  int64_t next_k_;            // the first survivor not planned yet
  int64_t written_;           // survivors at their new places
  int32_t size_;              // bytes of a record
  int32_t block_;             // records of a block
  int32_t slack_;             // records of removed runs a block may take along
  int32_t blocks_;            // blocks of a window
  std::vector<uint8_t*> room_;  // the buffer's blocks that no block holds
  // A read failed (where the reads run): the first survivor of its block;
  // no block after it is read. INT64_MAX: none failed.
  std::atomic<int64_t> failed_at_{std::numeric_limits<int64_t>::max()};
  std::atomic<int> read_code_{0};
  bool stopped_reading() const { return failed_at_ != std::numeric_limits<int64_t>::max(); }
  int32_t mixed_ = -1;
};
