// A file system for tests that passes every call on to another one (the
// real one, as a rule), the atomic making of a new file and the jobs beside
// the caller among them, so that the program's own paths run through it;
// and can make chosen calls fail: opens refused with a sharing violation, a
// failing length query, a read or a write that fails at a given byte or
// record, refused unlocks, and operations that fail a number of times. It
// counts the calls of each operation, failed ones included, and calls a
// test's hooks at each read and write. Calls may come from the jobs'
// threads: each is made under one lock.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace platform::testing {

class FaultVfs : public Vfs {
 public:
  explicit FaultVfs(Vfs& inner) : inner_(inner) {}

  int Open(std::string_view name, int access, int share, File** out) override;
  int Create(std::string_view name, File** out) override;
  int CreateNew(std::string_view name, File** out) override;
  int OpenRegular(std::string_view name, int access, File** out, EntryKind* kind) override;
  int RealName(File* f, std::string* out) override;
  int SameAccessAs(File* like, File* f) override;
  int Links(File* f, int64_t* links) override;
  int Remove(std::string_view name) override;
  int Close(File* f) override;
  int Read(File* f, int64_t offset, void* buf, int32_t len,
           int32_t* done) override;
  int Write(File* f, int64_t offset, const void* buf, int32_t len,
            int32_t* done) override;
  int Length(File* f, int64_t* len) override;
  int Truncate(File* f, int64_t len) override;
  int Sync(File* f) override;
  int Identify(File* f, std::string_view name, AtName* at) override;
  int Lock(File* f, uint32_t offset, uint32_t length, bool lock) override;
  int Stat(std::string_view name, EntryKind* kind) override;
  int CurrentDir(std::string* out) override;
  void Beside(int lane, std::function<void()> job) override;
  void AwaitBeside() override;

  // --- hooks ---
  // Called before each read or write of a faulted file reaches the inner
  // layer (under the lock): where, how many bytes, the buffer.
  std::function<void(int64_t offset, int32_t len, const void* buf)> on_read, on_write;

  // --- faults ---

  // The next n opens fail with code, without reaching the file system.
  void FailOpens(int n, int code = kErrSharingViolation) {
    opens_to_fail_ = n;
    open_code_ = code;
  }
  // Every length query fails with code (0: none fails).
  void FailLength(int code) { length_code_ = code; }

  // The first read (or write) whose bytes cover byte `offset` fails with
  // code and moves nothing. Once it has fired, a fault that is not
  // `persistent` is gone; a persistent one makes every later read (write)
  // fail too, wherever it lies.
  void FailReadCovering(int64_t offset, int code, bool persistent = false) {
    read_ = Fault{offset, code, persistent, false};
  }
  void FailWriteCovering(int64_t offset, int code, bool persistent = false) {
    write_ = Fault{offset, code, persistent, false};
  }
  // The same for the record at a position of records of `size` bytes.
  void FailReadRecord(int32_t position, int32_t size, int code,
                      bool persistent = false) {
    FailReadCovering(int64_t{position} * size, code, persistent);
  }
  void FailWriteRecord(int32_t position, int32_t size, int code,
                       bool persistent = false) {
    FailWriteCovering(int64_t{position} * size, code, persistent);
  }
  // Every unlock request is refused with code (0: none is).
  void FailUnlocks(int code) { unlock_code_ = code; }
  // A file-size limit, as a process may have one: a write that reaches
  // past byte `limit` moves only the bytes before it (a short write, no
  // error); one that starts at or past it fails with kErrFileTooLarge.
  // -1: no limit.
  void LimitFileSize(int64_t limit) { size_limit_ = limit; }
  // Faults only for the file of this name (its opens, its removal and the
  // operations on what they opened), every other file left alone, its
  // operations neither counted by FailOperation nor kept in `sequence`;
  // empty: every file.
  void FaultOnlyOn(std::string name) { only_on_ = std::move(name); }
  // Every write to the file opened by this name from now on is made `ms`
  // milliseconds late, the other threads' calls going on meanwhile: a
  // file on a slow disk, to show an order that must not rest on timing.
  // ("", 0: none; files opened before stay slow while they are open.)
  void SlowWritesTo(std::string name, int ms) {
    slow_name_ = std::move(name);
    slow_ms_ = ms;
  }

  // Kinds of file operations, for faults counted by operation.
  enum Op : unsigned {
    kOpOpen = 1, kOpCreate = 2, kOpClose = 4, kOpRead = 8, kOpWrite = 16,
    kOpLength = 32, kOpTruncate = 64, kOpSync = 128, kOpLock = 256,
    kOpIdentify = 512,
    kOpFile = 1023,  // every operation on a file (not Stat, CurrentDir)
    kOpRemove = 1024,
    kOpAll = 2047,
  };
  // The n-th operation of the kinds in `ops` from now on (1 = the next
  // one) fails with code and does nothing; persistent: so does every one
  // of those kinds after it. A failed close still lets the file go, as a
  // host's close does; a failed lock or unlock is a refusal.
  void FailOperation(int n, unsigned ops, int code, bool persistent = false) {
    counted_ = CountedFault{n, ops, code, persistent, 0};
  }
  // How many operations of the kinds have been counted since then.
  int CountedOperations() const { return counted_.seen; }
  // The next `times` operations of the kinds in `ops` fail with code and
  // do nothing; those after them pass again (a file held for a moment).
  void FailTimes(unsigned ops, int times, int code) {
    repeated_ = RepeatedFault{ops, times, code};
  }

  // What is held through this layer now: files opened and not closed,
  // and byte ranges locked and not unlocked (as granted by the inner layer).
  int open_files = 0;
  int held_locks = 0;
  // Back to passing every call on.
  void ClearFaults();

  // --- what was asked ---

  struct Calls {
    int open = 0, create = 0, remove = 0, close = 0, read = 0, write = 0,
        length = 0, truncate = 0, sync = 0, identify = 0, lock = 0, stat = 0,
        current_dir = 0;
    int Total() const {
      return open + create + remove + close + read + write + length +
             truncate + sync + identify + lock + stat + current_dir;
    }
  };
  Calls calls;

  // The access and share values of the last open.
  int last_access = -1, last_share = -1;

  // The kind of every operation on a file, in order.
  std::vector<Op> sequence;

  // Every lock and unlock request, in order.
  struct LockCall {
    uint32_t offset, length;
    bool lock;
    bool operator==(const LockCall&) const = default;
  };
  std::vector<LockCall> locks;

 private:
  struct Fault {
    int64_t offset = -1;  // -1: none
    int code = 0;
    bool persistent = false;
    bool fired = false;
  };
  // The code a transfer of len bytes at offset fails with (having moved
  // nothing), or 0.
  static int Trigger(Fault& fault, int64_t offset, int32_t len, int32_t* done);

  struct CountedFault {
    int n = 0;  // 0: none
    unsigned ops = 0;
    int code = 0;
    bool persistent = false;
    int seen = 0;
  };
  struct RepeatedFault {
    unsigned ops = 0;
    int times = 0;
    int code = 0;
  };
  // The code the operation of kind op fails with by the counted or the
  // repeated fault, or 0.
  int Counted(Op op);
  // Whether faults apply to a file by its name, or to an open file.
  bool Faulted(std::string_view name) const { return only_on_.empty() || name == only_on_; }
  bool Faulted(File* f) const;
  int CountedOn(Op op, File* f) { return Faulted(f) ? Counted(op) : kOk; }
  int CountedOn(Op op, std::string_view name) { return Faulted(name) ? Counted(op) : kOk; }

  std::recursive_mutex mutex_;
  std::string only_on_;
  std::vector<File*> spared_;  // opens of other files while only_on_ is set
  std::string slow_name_;      // SlowWritesTo
  int slow_ms_ = 0;
  std::vector<File*> slow_;

  CountedFault counted_;
  RepeatedFault repeated_;
  Vfs& inner_;
  int opens_to_fail_ = 0;
  int open_code_ = kErrSharingViolation;
  int length_code_ = 0;
  int unlock_code_ = 0;
  int64_t size_limit_ = -1;
  Fault read_, write_;
};

}  // namespace platform::testing
