// The move pass of a removal, as one object with a method per step: under
// the whole-file lock its caller holds, every survivor moves down to its
// new place, front to back, in blocks of the destination; the moved records
// are flushed to the disk, then the file is cut once and the cut flushed.
//
// Blocks: the destination is written in blocks of up to MoveBufferSize
// bytes, one request each, the first up to the next such boundary of the
// file. A block's records are read in pieces that take short removed runs
// along (dropped in memory), so that the requests follow the bytes moved,
// not the number of removed records; a block whose records would take more
// than MoveBufferSize bytes of the file to read ends at the page before,
// so that no read is larger than a write. Every source lies beyond every
// place written before it.
//
// A stream: the reads run beside the writes (the moves' lane), as far
// ahead as the buffer's room goes, a window and kSpareBlocks blocks; the
// blocks go in windows, the first two small, then MoveWindowBlocks each.
// The journal of the pass (recfile/journal.h) is told of a window, written
// and flushed, once all of the window is read and before any block of it
// is written; the data file is flushed beside the writes as each window
// begins, so that the journal can say how much of the pass is on the disk.
// The writer waits for a block only when its read or its window's entries
// have not come yet.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "recfile/checks.h"
#include "recfile/removal.h"

struct FileStamp;
struct LogEntry;
class PassJournal;
class RemovalLog;
class Progress;
class RecordFile;
struct RemovalOutcome;

// The lanes of jobs beside a pass (platform::Vfs::Beside): the reads of
// the moves and what the journal makes of them in one, the journal's own
// requests (and the data file's flushes) in the next.
constexpr int kMovesLane = 0;
constexpr int kJournalLane = 1;
// The data file's flushes beside the moves (which a write may wait for).
constexpr int kFlushLane = 2;

class MovePass {
 public:
  // The pass of `removal` on the open, locked file of `length` bytes;
  // survivors [0, done) are at their new places already (a pass that goes
  // on).
  MovePass(RecordFile& file, const Removal& removal, int64_t length, int64_t done);
  ~MovePass();
  MovePass(const MovePass&) = delete;
  MovePass& operator=(const MovePass&) = delete;

  // The journal the pass tells of its windows (nullptr: none). One that is
  // being made (beside) must be whole before the first block is written:
  // the pass waits for it, and a journal that fails stops the pass there.
  void SetJournal(PassJournal* journal) { journal_ = journal; }
  // The removal's item in its log (nullptr: none), to be opened at
  // `name`: written beside as the pass begins, before any block is written
  // (a log that cannot take it stops the pass there, with nothing
  // changed). The pass stamps the file as it leaves it from what it reads,
  // and the item's "done" follows the cut.
  void SetLog(RemovalLog* log, LogEntry* entry, std::string name) {
    log_ = log;
    entry_ = entry;
    log_name_ = std::move(name);
  }
  // A pass that goes on stamps the file too, its bytes from the first
  // removed position up to the survivors already moved in `before`.
  void SetStamp(const CheckStream& before) {
    from_ = before;
    stamping_ = true;
  }
  // After Run: the stamp of the file as the pass left it; false when the
  // pass kept none (or a read of it failed).
  bool Stamp(FileStamp* stamp) const;
  // The journal stays when the pass is complete: the caller removes it
  // (once it has told the log).
  void KeepJournal() { keep_journal_ = true; }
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
    int32_t lead = 0;  // removed records read first (their places' old ones)
  };
  struct Block {
    int64_t index = 0;  // blocks planned before it
    int64_t k0 = 0;     // survivors before it
    int32_t to = 0;     // the position it is written to
    int32_t n = 0;      // records
    int64_t window = 0;
    uint8_t* data = nullptr;
    std::vector<Piece> pieces;
    int code = 0;  // of a read that failed
    bool read = false;
    CheckStream stamp;  // the survivors' bytes before the block
  };
  class Buffer;
  class Known;

  // The next destination block and the pieces that fill it; false when
  // every survivor was planned.
  bool PlanBlock(Block* b);
  // Plans blocks into the free room and hands over their reads, and the
  // entries of each window that is planned whole.
  void PlanAhead();
  // Reads a block's pieces and puts its survivors together (a job of the
  // moves' lane); after a read that failed, none.
  void ReadBlock(Block& b);
  // The entries of a window's blocks to the journal (a job of the moves'
  // lane, after the window's reads); the blocks keep their places until
  // they are written, which waits for this.
  void Tell(const std::vector<const Block*>& window);
  // Builds the entries of the blocks read, in order.
  std::vector<uint8_t> Entries(const std::vector<const Block*>& blocks);
  // The check of what a place held before the pass, for an entry.
  bool OldCheck(int32_t place, const std::vector<const Block*>& blocks, uint64_t* check);
  // Waits until block b may be written: read, and its window told.
  void AwaitBlock(const Block& b);
  // Writes the next block; false when it could not be written (or may
  // not: a read or the journal failed before it).
  bool WriteNext();
  // The flushes and the cut after the last move.
  void Finish(RemovalOutcome* outcome);
  // The log's item written beside, in the flush lane.
  void BeginLog();
  // The check of the bytes before the first removed position (a job of the
  // moves' lane, after the last block's read).
  void StampBefore();
  // A pass that only cuts: its journal's header and the log's item on the
  // disk first; false when either could not be written.
  bool BeginCut(RemovalOutcome* outcome);
  // What a pass stopped after `written_` survivors leaves.
  void Stopped(RemovalOutcome* outcome, bool changed);
  // How many blocks window w takes.
  int64_t WindowSize(int64_t w) const;

  RecordFile& file_;
  const Removal& removal_;
  PassJournal* journal_ = nullptr;
  RemovalLog* log_ = nullptr;
  LogEntry* entry_ = nullptr;
  std::string log_name_;
  // The file as the pass leaves it: the checks of its bytes before the
  // first removed position and from it on (only of a pass from the start).
  CheckStream before_, from_;
  bool before_queued_ = false;
  bool stamping_ = false;
  bool keep_journal_ = false;
  std::atomic<bool> stamp_failed_{false};
  Progress* progress_ = nullptr;
  std::unique_ptr<Progress> own_progress_;
  std::unique_ptr<Buffer> buffer_;
  std::unique_ptr<Known> known_;
  int64_t length_;            // of the file, under the lock
  int64_t done_;
  int64_t next_k_;            // the first survivor not planned yet
  int64_t written_;           // survivors at their new places
  int32_t size_;              // bytes of a record
  int32_t block_;             // records of a block
  int32_t slack_ = 1;         // records of removed runs a block may take along
  int32_t page_ = 1;          // records of a page of the file
  int32_t blocks_;            // blocks of a full window
  std::vector<uint8_t*> room_;  // the buffer's blocks that no block holds
  // The blocks planned and not written yet, in order (their places stay
  // put while the lanes work on them).
  std::deque<Block> planned_;
  int64_t planned_count_ = 0;  // blocks planned so far
  int64_t window_ = 0;         // the window being planned
  int64_t window_first_ = 0;   // its first block
  std::vector<const Block*> window_blocks_;  // its blocks planned so far
  int32_t mixed_ = -1;

  // What the lanes tell the writer, under mutex_.
  std::mutex mutex_;
  std::condition_variable changed_;
  int64_t blocks_read_ = 0;     // blocks whose read job has ended
  int64_t blocks_told_ = 0;     // blocks whose window's entries are on the disk
  bool journal_failed_ = false;
  // The log's item: 0 on its way, 1 on the disk, -1 it failed (log_code_).
  int log_state_ = 0;
  int log_code_ = 0;
  // A read failed: the first survivor of its block; no block after it is
  // read or written. INT64_MAX: none failed.
  std::atomic<int64_t> failed_at_{std::numeric_limits<int64_t>::max()};
  std::atomic<int> read_code_{0};
  bool stopped_reading() const { return failed_at_ != std::numeric_limits<int64_t>::max(); }
};
