// The journal of a pass of removals: a small file beside the data file
// that says which file the pass works on, what it removes and how far its
// moves have come, so that a pass cut short (a kill, a closed window, a
// power cut, a failed write) is finished by the next run, or, where the
// journal and the file do not agree, left alone and reported.
//
// The journal of "DIR/NAME" is "DIR/NAME.rdj". All numbers little-endian;
// the header and each entry are padded with zeros to whole pages of 4096
// bytes, each beginning at a page.
//
//   header, written and flushed before the first record moves:
//     "RDJ1", u32 version (1), u32 record size, u32 number of runs R,
//     i64 length of the data file in bytes, i32 its records, i32 spare 0,
//     u64 check of the record before the first removed one (0 when there
//     is none), u64 check of the file's last record,
//     R x (i32 first position, i32 records) removed, ascending,
//     u64 check of everything before it
//   then one entry per block of moves, the entries of a window of blocks
//     written together before any block of the window is (while the last
//     block of the window before it may still be on its way):
//     "RDB1", u32 sequence number (1, 2, ...), i64 survivors at their new
//     places before the block, i32 position read from, i32 position
//     written to, i32 records N, u32 number of whole checks W, u32 the
//     sequence number of the window's first entry, u32 spare 0,
//     N x u64 quick check of each record read,
//     W x (u32 record of the block, u32 spare 0, u64 whole check of the
//     record read, u64 whole check of what its new place holds, 0 when
//     that was never read: a removed record),
//     u64 check of everything before it.
//
// Checks are 64-bit hashes: whole ones of all of a record, quick ones of
// its ends and middle. The data file is flushed before it is cut and after
// it; the journal is removed after the removal's final flush.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "recfile/recfile.h"

// The journal's name for a data file's name (the host's form).
std::string JournalName(std::string_view data_name);
// Whether a journal for the data file is there.
bool JournalExists(std::string_view data_name);

// The 64-bit check of a run of bytes.
uint64_t CheckOf(const void* bytes, size_t size);
// The quick check of a record: of its first and last 16 bytes and the 32
// around its middle (where a record split across two disk sectors changes).
uint64_t QuickCheckOf(const void* record, size_t size);

// The log of the passes on one data file: a journal from the first move of
// a pass to its final flush. A pass begins only when no journal is there
// (one left behind is finished or reported first, FinishInterruptedPass);
// when no journal can be made (a folder that takes no new files, a full
// disk), the pass goes on without one.
class PassJournal : public PassLog {
 public:
  PassJournal() = default;
  ~PassJournal() override;
  PassJournal(const PassJournal&) = delete;
  PassJournal& operator=(const PassJournal&) = delete;

  bool BeforeFirstMove(RecordFile& file, const std::vector<int32_t>& removed,
                       int32_t count, int64_t done) override;
  void BeforeBlockWrite(int64_t done, int32_t from, int32_t to, int32_t span,
                        const uint8_t* records) override;
  void BeforeWindowWrite(bool last) override;
  void AfterFinalFlush() override;
  void AfterStop(bool changed) override;

  // Takes up the journal there is, for a pass that goes on: its entries
  // continue after `end` bytes, numbered from `sequence`; the quick checks
  // of what the records from position `first` on held before the pass, for
  // those read by it.
  bool Continue(RecordFile& file, int64_t end, uint32_t sequence, int32_t first,
                std::vector<uint64_t> quick, std::vector<uint8_t> known);
  // Lets the journal go without removing it.
  void Drop();

 private:
  // Writes bytes at an offset in the journal's lane, flushed after them
  // when `sync`, the journal closed after them when `close`.
  void WriteBeside(std::vector<uint8_t> bytes, int64_t at, bool sync, bool close);

  RecordFile* data_ = nullptr;
  platform::File* file_ = nullptr;  // null: no journal is written to
  bool kept_ = false;  // this pass's journal is there, made or taken up
  std::atomic<bool> broken_{false};  // one of its writes failed
  std::string name_;
  int64_t end_ = 0;  // bytes written so far
  uint32_t sequence_ = 0;
  bool continuing_ = false;  // Continue was called: the next pass goes on
  // The quick checks of what the records from first_ on held before the
  // pass, for those it has read.
  int32_t first_ = 0;
  std::vector<uint64_t> quick_;
  std::vector<uint8_t> known_;
  struct FullCheck {
    int32_t j;
    uint64_t new_check, old_check;
  };
  std::vector<FullCheck> fulls_;
  // What waits for the next window's write: the entries of the window's
  // blocks told of so far; the sequence number of its first entry (0: none
  // yet).
  std::vector<uint8_t> window_;
  uint32_t window_first_ = 0;
};

// What became of a journal found beside a data file.
struct InterruptedPass {
  enum Kind {
    kNone,       // no journal, or one of a pass that never moved a record
    kCompleted,  // the pass was finished: the file is as it would have been
    kRefused,    // the journal and the file do not agree: nothing changed
    kLocked,     // the whole-file lock was not had: nothing changed
    kStopped,    // finishing stopped on a failed read, write or cut: the
                 // journal stays for the next run
  };
  Kind kind = kNone;
  std::string journal;  // its name (the host's form)
  // Positions removed, in the file as it stood when the pass began.
  std::vector<int32_t> removed;
  // kRefused, kLocked, kStopped: positions (as removed) of the records
  // that may be in the file twice.
  std::vector<int32_t> twice;
};

// When the open data file has a journal: takes the whole-file lock (the
// usual tries and question), checks that the journal belongs to the file
// as it is now, and finishes the pass (or, when the pass was cut already,
// only removes the journal); the lock is released again. A journal that
// does not agree with the file is left where it is and the file as it is.
InterruptedPass FinishInterruptedPass(RecordFile& file);
