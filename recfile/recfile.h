// RecordFile: one data file of fixed-size records opened under a share
// mode, with byte-range locks, a waiting policy and the removal of a record.
// Every operation returns a Boolean and keeps the error code of the last
// file operation in lastError; nothing is thrown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "frames/objects/shortstr.h"

namespace platform {
class File;
}

// ---- Module settings, shared by every RecordFile ------------------------

// Access values and share values of an open mode (access + share).
extern uint8_t ModeRead;        // 0
extern uint8_t ModeWrite;       // 1
extern uint8_t ModeReadWrite;   // 2
extern uint8_t ShareExclusive;  // 0x10
extern uint8_t ShareDenyWrite;  // 0x20
extern uint8_t ShareDenyRead;   // 0x30
extern uint8_t ShareDenyNone;   // 0x40

extern bool NetworkMode;         // true: share modes and whole-file locks
extern uint16_t NetRetryCount;   // 30 tries per series
extern uint16_t NetRetryPause;   // 50 ms between two tries

// Operation kinds that RetryWithWait repeats.
enum NetOp : int {
  NetOpen = 0,
  NetLockRecord = 1,
  NetLockAll = 3,
  NetUnlockAll = 4,
};

// What RetryWithWait does after a failed try.
enum WaitStyle : int {
  WaitNone = 0,
  WaitAsk = 1,
  WaitQueue = 2,
};

// Network settings off: no share modes, no whole-file locks.
void LocalMode();
// Reads and throws away every key waiting in the keyboard buffer.
void DrainKeyboard();

// Temporary directory (at most 116 characters) and the code of the last
// directory search.
extern ShortStr TempDir;
extern int32_t DirSearchError;

// The value of an environment variable when it names an existing
// directory, else empty.
ShortStr EnvDirectory(std::string_view name);

// The engine's start-up step: settles the settings, finds TempDir.
void RecFileStartup();

// Exit code after the critical report (the record count cannot be read).
constexpr int kCriticalExitCode = 2;

// File names longer than this (in code page 852 characters) are refused.
constexpr int kMaxFileName = 79;
// lastError of a seek to a negative position: it would lie before the start.
constexpr int16_t kErrNegativeSeek = 131;

// ---- The record file -----------------------------------------------------

class RecordFile {
 public:
  RecordFile() = default;
  virtual ~RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Binds the object to a file name (in the host's form, as given by the
  // user) and a record size; opens nothing. fileName keeps the name as a
  // code page 852 text of at most 79 characters; Open refuses a longer name
  // (lastError 206) rather than open what its first 79 characters name.
  void Init(std::string_view name, uint16_t size);
  bool Open();
  bool Close();
  bool Finish();

  // On failure the critical report ends the program.
  int32_t RecordCount();
  // Takes no system call; a position at or beyond the end is accepted, a
  // negative one refused (kErrNegativeSeek).
  bool SeekRecord(int32_t position);
  // Cuts the file at the current position (never lengthens it), flushes.
  bool TruncateHere();

  // Virtual operations, in slot order.
  virtual bool ReadRecord(void* buffer);
  virtual bool WriteRecord(const void* buffer);
  virtual ShortStr CreatePrompt();

  bool ReadRecordAt(int32_t position, void* buffer);
  bool WriteRecordAt(int32_t position, const void* buffer);
  bool Flush();

  // Locks and waiting.
  bool LockRange(int32_t position, int32_t count, bool lock);
  bool LockAll();
  bool UnlockAll();
  bool LockRecord(int32_t position);
  bool UnlockRecord(int32_t position);
  bool LockAllWaiting(WaitStyle style);
  bool UnlockAllIfLocked();
  bool RetryWithWait(int kind, WaitStyle style, int32_t position);

  // Takes the record at position out of the file for good. A read or a
  // write that fails while records move stops the moves, and the file is
  // not cut: the removed record is gone, one record stands twice.
  bool RemoveRecord(int32_t position);

  // Fields, in this order.
  platform::File* file = nullptr;
  ShortStr fileName;
  uint8_t openMode = 0;
  bool isOpen = false;
  int32_t transferred = 0;
  int32_t recordSize = 1;
  bool locked = false;
  int16_t lastError = 0;

 protected:
  void ClearError();
  bool CheckError(int code);

 private:
  // 0 when the file is open, else the code of an operation on a closed file.
  int OpenCode() const;
  // Reads one record at the current position into `in`, or else writes
  // one from `out`; sets transferred and lastError, advances the position
  // by what was moved.
  bool TransferRecord(void* in, const void* out);
  // LockRange over one record; `locked` follows a granted request.
  bool RecordLock(int32_t position, bool lock);
  // Records p + 1 .. count - 1 down to p .. count - 2; false when a read or
  // a write failed.
  bool MoveRecordsDown(int32_t position, int32_t count, uint8_t* buffer);

  std::string hostName_;  // the name as given, used to open the file
  bool nameTooLong_ = false;
  int64_t position_ = 0;  // byte position of the next read or write
};
