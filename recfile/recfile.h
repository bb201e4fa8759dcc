// RecordFile: one data file of fixed-size records opened under a share
// mode, with byte-range locks, a waiting policy and the removal of a record.
// Every operation returns a Boolean and keeps the error code of the last
// file operation in lastError; nothing is thrown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frames/objects/shortstr.h"
#include "recfile/journal_format.h"
#include "recfile/removal.h"
#include "recfile/state.h"

namespace platform {
class File;
}
struct UndoResult;

// ---- Module settings, shared by every RecordFile ------------------------
//
// ModeRead .. ShareDenyNone, NetworkMode, NetRetryCount, NetRetryPause,
// TempDir, DirSearchError and MoveBufferSize: the engine's state
// (recfile/state.h).

// Operation kinds that RetryWithWait repeats: Open (tried once there, it
// waits on its own), a record's lock, the whole file's lock and its
// release.
enum class NetOp : uint8_t { NetOpen, NetLockRecord, NetLockAll, NetUnlockAll };
using enum NetOp;

// What RetryWithWait does after a failed try: nothing (the tries of one
// series without a pause), pause and ask after each series, or pause and
// show the queue's window from the second series on.
enum class WaitStyle : uint8_t { WaitNone, WaitAsk, WaitQueue };
using enum WaitStyle;

// Network settings off: no share modes, no whole-file locks.
void LocalMode();

// The value of an environment variable when it names an existing
// directory, else empty.
ShortStr EnvDirectory(std::string_view name);

// TempDir := the first of qzTEMP, MAVLEX, TEMP and TMP that names an
// existing directory, else the current directory (cut to 116 characters).
void FindTempDir();

// The engine's start-up step: settles the settings, finds TempDir.
void RecFileStartup();

// What fileName keeps of a file's name, in code page 852 characters: the
// name as it is shown (the critical report). The file is opened by its whole
// name, whatever its length.
constexpr int kMaxFileName = 79;
// lastError of a seek to a negative position: it would lie before the start.
constexpr int16_t kErrNegativeSeek = 131;

// What a removal left behind. Its positions count through the runs it was
// given, in order: the first `gone` of them are out of the file.
struct RemovalOutcome {
  // Why a removal changed nothing although it was not declined.
  enum class Refusal : uint8_t {
    kNone,
    kNameGone,        // nothing is at the file's name any more
    kNameUnchecked,   // whether the name still leads to the file is unknown
    kNotReopened,     // another file took the name and could not be opened
    kTooManyRecords,  // more records than a position can count
    kNoJournal,       // the pass's journal could not be made (cause)
    kSeveralNames,    // the file has more than one name (hard links): a
                      // journal beside one would not be found from another
    kNoLog,           // the removal log could not take the removal (cause)
  };

  int64_t gone = 0;
  // Every position was dealt with: those after the first `gone` lay at or
  // beyond the end of the file and nothing was done about them.
  bool complete = false;
  // Set when the removal stopped after it had changed the file (a read, a
  // write, the journal, the flush before the cut or the cut failed): the
  // positions, in the file as it stood before the removal, of the records
  // that it now holds twice (once at their old place, once at their new
  // one). Empty when the removal stopped before it changed anything.
  std::vector<RemovalRun> twice;
  // The write that stopped the moves ended inside a record: the position
  // (as `twice`) of the record whose place now holds the beginning of the
  // record moved there and the rest of its own bytes; -1 when none. Its
  // place is not among `twice`.
  int32_t mixed = -1;
  // The removal is complete, but the flush after the cut failed: the disk
  // may still hold the file as it was before the cut, with `twice` (then
  // the records it would hold twice) at the end.
  bool unsure = false;
  // The pass's journal stays beside the file: the next run finishes it.
  bool resumable = false;
  Refusal refusal = Refusal::kNone;
  // The host's code of what stopped or refused the pass (0: none known).
  int cause = 0;
  // The removal was made, but the log could not be told so (log_cause):
  // it cannot be undone.
  bool log_unfinished = false;
  int log_cause = 0;

  // What the file now holds differs from what the result words say:
  // records twice or mixed, or a cut that may not have reached the disk.
  bool Damaged() const { return !twice.empty() || mixed >= 0 || unsure; }
};

// The lock a record file holds: none, one record's, or the whole file's.
// Tested as a Boolean it says whether the file holds a lock at all; an
// unlock then names exactly the range that was locked (Windows refuses any
// other).
struct HeldLock {
  enum Kind : uint8_t { kNone, kRecord, kWholeFile };
  Kind kind = kNone;
  int32_t record = 0;  // the position of a record lock

  explicit operator bool() const { return kind != kNone; }
  bool operator==(const HeldLock&) const = default;
};

// ---- The record file -----------------------------------------------------

class RecordFile {
 public:
  RecordFile() = default;
  virtual ~RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Binds the object to a file name (in the host's form, as given by the
  // user) and a record size; opens nothing. Open opens the whole name;
  // fileName keeps it as it is shown, a code page 852 text cut to its first
  // 79 characters.
  void Init(std::string_view name, uint16_t size);
  // The same, to be opened under `mode` (access + share) in place of
  // ModeReadWrite + ShareDenyNone: for a run that only reads the file.
  void Init(std::string_view name, uint16_t size, uint8_t mode);
  bool Open();
  bool Close();
  bool Finish();

  // On failure the critical report ends the program. -1, with lastError
  // kErrFileTooLarge, when the count does not fit a position.
  int32_t RecordCount();
  // The file's length in bytes as the last RecordCount read it.
  int64_t CountedLength() const { return countedLength_; }
  // Takes no system call; a position at or beyond the end is accepted, a
  // negative one refused (kErrNegativeSeek).
  bool SeekRecord(int32_t position);
  // Cuts the file at the current position (never lengthens it) and flushes
  // the cut to the disk: true when both succeeded, or when there was
  // nothing to cut. A cut or a flush refused for a moment is tried again.
  bool TruncateHere();

  // Virtual, so that a descendant can replace them.
  virtual bool ReadRecord(void* buffer);
  virtual bool WriteRecord(const void* buffer);
  virtual ShortStr CreatePrompt();

  bool ReadRecordAt(int32_t position, void* buffer);
  bool WriteRecordAt(int32_t position, const void* buffer);

  // Block operations: `count` whole records at the current position (or at
  // a position) in one request to the host. transferred := the whole
  // records moved; true when that is all of them. A failed read leaves the
  // buffer zeroed. A removal moves its blocks through the file layer in
  // requests of its own (recfile/pass.h), beside these.
  bool ReadRecords(void* buffer, int32_t count);
  bool WriteRecords(const void* buffer, int32_t count);
  bool ReadRecordsAt(int32_t position, int32_t count, void* buffer);
  bool WriteRecordsAt(int32_t position, int32_t count, const void* buffer);
  // Writes what the file holds to the disk (tried again while it is
  // refused for a moment); lastError is not touched.
  bool Flush();

  // Locks and waiting.
  bool LockRange(int32_t position, int32_t count, bool lock);
  bool LockAll();
  bool UnlockAll();
  bool LockRecord(int32_t position);
  bool UnlockRecord(int32_t position);
  bool LockAllWaiting(WaitStyle style);
  bool UnlockAllIfLocked();
  bool RetryWithWait(NetOp kind, WaitStyle style, int32_t position);

  // Takes the record at position out of the file for good. A read or a
  // write that fails while records move stops the moves, and the file is
  // not cut: the removed record is gone, one record stands twice. The
  // outcome, when asked for, tells which.
  bool RemoveRecord(int32_t position);
  bool RemoveRecord(int32_t position, RemovalOutcome* outcome);

  // Takes the records of the runs out of the file in one pass under one
  // whole-file lock on the file at its name: every later record moves down
  // by the number of removed records in front of it, front to back in
  // blocks, so that each surviving record is in the file at least once at
  // every moment; the moved records are flushed to the disk, then the file
  // is cut once and the cut flushed. Positions at or beyond the end are
  // left alone. A failed read, write or flush stops the pass before the
  // cut; nothing is zeroed. True when the outcome is complete. Negative
  // positions are not for this operation (RemoveRecord refuses them with
  // its report): runs that hold one change nothing and give false.
  // A pass that moves records keeps a journal (recfile/journal.h) that
  // tells `request`, what was asked, to the run that finishes it; one that
  // cannot be made stops the pass before anything moves.
  bool RemoveRecords(const std::vector<RemovalRun>& runs,
                     RemovalOutcome* outcome);
  bool RemoveRecords(const std::vector<RemovalRun>& runs, const RemovalRequest& request,
                     RemovalOutcome* outcome);

  // The name as given to Init, in the host's form.
  const std::string& HostName() const { return hostName_; }
  // The name of the journal of its passes, beside the file the name led to
  // when it was opened (links resolved); the host's form.
  const std::string& JournalName() const { return journalName_; }
  // The name of its removal log, beside the journal.
  const std::string& LogName() const { return logName_; }
  // The byte position of the next read or write.
  int64_t Position() const { return position_; }

  // The tail form: cuts the file at the current position (TruncateHere)
  // under the whole-file lock on the file at its name. complete: the file
  // now ends there or before; unsure: the flush after the cut failed.
  bool RemoveTail(RemovalOutcome* outcome);
  bool RemoveTail(const RemovalRequest& request, RemovalOutcome* outcome);

  platform::File* file = nullptr;
  ShortStr fileName;
  uint8_t openMode = 0;
  bool isOpen = false;
  int32_t transferred = 0;
  int32_t recordSize = 1;
  HeldLock locked;
  int16_t lastError = 0;
  // The file was written or cut since Init.
  bool changed = false;

 protected:
  void ClearError();
  bool CheckError(int code);

 private:
  // 0 when the file is open, else the code of an operation on a closed file.
  int OpenCode() const;
  // Reads `count` records at the current position into `in`, or else
  // writes them from `out`; sets transferred and lastError, advances the
  // position by what was moved.
  bool TransferRecords(void* in, const void* out, int32_t count);
  // LockRange over one record; `locked` follows a granted request.
  bool RecordLock(int32_t position, bool lock);
  // The whole-file lock for a change, on the file that the name leads to
  // now: false when it was declined, or refused (outcome->refusal).
  bool LockFileAtName(RemovalOutcome* outcome);
  // Ends the file at byte `end` when it is longer (*cut then), with the
  // tries of a cut refused for a moment; lastError as every operation.
  // `length`: the file's length when the caller knows it (under the lock),
  // else -1 (then it is asked).
  bool CutAt(int64_t end, bool* cut, int64_t length = -1);
  // Flush with lastError set.
  bool FlushChanges();
  // The host's flush of the file, tried again while refused for a moment.
  int SyncCode();
  // The pass of RemoveRecords, with the lock held and the count read.
  void RunPass(const Removal& removal, const RemovalRequest& request,
               RemovalOutcome* outcome);
  // lastError := code, as a failed operation leaves it.
  void NoteError(int code) { CheckError(code); }

  // The pass reads, writes, flushes and cuts through the operations above.
  friend class MovePass;
  // An undo takes the whole-file lock as a removal does.
  friend UndoResult UndoLastRemoval(RecordFile& file, std::string command);

  std::string hostName_;  // the name as given, used to open the file
  std::string journalName_;
  std::string logName_;
  // The whole-file lock was refused at least once before it was had (the
  // tries waited, or the question was asked).
  bool waitedForLock_ = false;
  int64_t position_ = 0;  // byte position of the next read or write
  int64_t countedLength_ = 0;
};
